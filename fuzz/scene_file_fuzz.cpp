// libFuzzer target: any text as a scene file, built whole and prefab by
// prefab under a free node, as screens and lists build them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/json.h"
#include "platform/node.h"
#include "platform/scene_file.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = Platform::SceneFile::Parse(text, "fuzz");
    if (!file) return 0;
    auto holder = Platform::Node::Create("holder");
    (void)file->Instantiate(*holder);
    // Every prefab on its own too, as a list builds its rows.
    const auto doc = Platform::ParseJson(text);
    if (!doc || !doc->contains("prefabs") || !(*doc)["prefabs"].is_object()) return 0;
    int built = 0;
    for (auto it = (*doc)["prefabs"].begin(); it != (*doc)["prefabs"].end() && built < 8; ++it, ++built) {
        (void)file->InstantiatePrefab(it.key());
    }
    return 0;
}
