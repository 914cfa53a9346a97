// libFuzzer target: any bytes as a picture file, read as the game reads
// sprites (the size from the PNG header, the pixels when first drawn) and as
// the tests read screenshots.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/capture.h"
#include "platform/resources.h"
#include "platform/sprite.h"
#include "quiet_log.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    Platform::Resources::SetRoots({FuzzSupport::ScratchDir()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = FuzzSupport::WriteScratch("picture.png", bytes);
    if (const auto sprite = Platform::Sprite::Load("picture")) {
        // A kept picture has pixels for its whole size, decoded or transparent.
        const auto& rgba = sprite->rgba();
        if (sprite->width() <= 0 || sprite->height() <= 0 ||
            rgba.size() != static_cast<size_t>(sprite->width()) * sprite->height() * 4) {
            __builtin_trap();
        }
    }
    if (const auto image = Platform::ReadPng(file)) {
        if (image->pixels.size() != static_cast<size_t>(image->width) * image->height * 3) __builtin_trap();
    }
    return 0;
}
