// libFuzzer target: any text as a presented ID token; and the uid it starts
// with, issued and verified again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tokens.h"
#include "tree_path.h"

using namespace OnlineService;

namespace {
const TokenSigner& Signer() {
    static const TokenSigner signer("fuzz signing secret, not a real one");
    return signer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    if (const auto uid = Signer().Verify(token, 0)) {
        // Nothing verifies that was not issued: the token is its own uid's, signed.
        if (!IsValidSegment(*uid)) __builtin_trap();
        const std::string_view rest = token.substr(uid->size() + 1);
        const std::string expiry(rest.substr(0, rest.find('.')));
        if (Signer().Issue(*uid, std::stoll(expiry)) != token) __builtin_trap();
    }
    const std::string_view uid = token.substr(0, token.find('.'));
    if (IsValidSegment(uid)) {
        const std::string issued = Signer().Issue(uid, 1000);
        if (Signer().Verify(issued, 999) != std::string(uid) || Signer().Verify(issued, 1000)) __builtin_trap();
    }
    const size_t half = size / 2;
    if (ConstantTimeEquals(token.substr(0, half), token.substr(half)) != (token.substr(0, half) == token.substr(half))) {
        __builtin_trap();
    }
    return 0;
}
