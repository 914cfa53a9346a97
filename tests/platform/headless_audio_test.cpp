// The headless audio's record of what played stays bounded in a long run
// (the driver plays for hours) and keeps the latest starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/headless_audio.h"

namespace {

using Platform::AudioClip;
using Platform::HeadlessAudio;

TEST(HeadlessAudio, ALongRunKeepsTheLatestStartsOnly) {
    HeadlessAudio audio;
    const size_t total = 3 * HeadlessAudio::kKeptEntries + 7;
    for (size_t i = 0; i < total; ++i) {
        audio.PlayEffect(std::make_shared<AudioClip>("sfx/" + std::to_string(i), 0, nullptr));
    }
    ASSERT_GE(audio.played().size(), HeadlessAudio::kKeptEntries);
    EXPECT_LT(audio.played().size(), 2 * HeadlessAudio::kKeptEntries);
    EXPECT_EQ(audio.played().back().clip, "sfx/" + std::to_string(total - 1));
    // Oldest first, none missing among those kept.
    const size_t first = total - audio.played().size();
    EXPECT_EQ(audio.played().front().clip, "sfx/" + std::to_string(first));
}

} // namespace
