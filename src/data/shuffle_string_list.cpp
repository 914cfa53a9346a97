#include <utility>

#include "data/extension_method.h"
#include "platform/random.h"

namespace VornUtil {

// Entries move only between the halves, so in an array of odd length the
// last entry stays where it is.
void ExtensionMethod::ShuffleStringList(std::span<std::string> array) {
    const int half = static_cast<int>(array.size() / 2);
    if (half == 0) return;
    for (int pass = 0; pass < 5; ++pass) {
        for (int j = 0; j < half; ++j) {
            const int a = Platform::Random::Range(0, half);
            std::swap(array[static_cast<size_t>(j)], array[static_cast<size_t>(half) + static_cast<size_t>(a)]);
        }
    }
}

} // namespace VornUtil
