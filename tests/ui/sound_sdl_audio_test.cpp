// The SDL2_mixer backend: the music stream's resampling, the effect pool on
// SDL's dummy audio driver, and the silent run without an audio device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/logger.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/test_support.h"

namespace {

using Platform::AudioChannel;
using Platform::MusicStream;
using Platform::SdlAudio;
using Samples = std::vector<int16_t>;

// --- MusicStream ---

struct StreamCase {
    // One row: the source and its settings, then the samples that a single Fill must write. The
    // expected list holds frames times outChannels values.
    const char* name;
    Samples source;  // interleaved
    int sourceChannels;
    bool loop;
    float pitch;
    float volume;
    int outChannels;
    size_t frames;
    Samples expected;
    bool playingAfter;
};

class MusicStreamFill : public ::testing::TestWithParam<StreamCase> {};

TEST_P(MusicStreamFill, ResamplesLoopsAndScales) {
    const StreamCase& c = GetParam();
    auto samples = std::make_shared<Samples>(c.source);
    MusicStream stream;
    // The stream gets the shared owner together with a plain pointer into it, and a length in
    // frames: four interleaved stereo samples are two frames.
    stream.Start(samples, samples->data(), samples->size() / static_cast<size_t>(c.sourceChannels), c.sourceChannels,
                 c.loop);
    stream.SetPitch(c.pitch);
    stream.SetVolume(c.volume);
    // Filled with a value that no row expects, so a sample that Fill leaves untouched shows up in
    // the comparison.
    Samples out(c.frames * static_cast<size_t>(c.outChannels), 7777);
    stream.Fill(out.data(), c.frames, c.outChannels);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(stream.playing(), c.playingAfter);
}

// Steps of 100 make the read position visible in the output: 50 is halfway between the first two
// frames.
const Samples kRamp{0, 100, 200, 300};  // mono

// At pitch 2 the positions are 0, 2, 4 and 6, which wrap around the four frames to 0, 2, 0 and 2.
// At pitch 0.5 the last position is 3.5, halfway from 300 back to 0, hence 150. With zero pitch
// the second sample is 1 and not 0, which shows that the stream still creeps forward.
INSTANTIATE_TEST_SUITE_P(
    SdlAudio, MusicStreamFill,
    ::testing::Values(
        StreamCase{"as_is", kRamp, 1, true, 1, 1, 1, 4, {0, 100, 200, 300}, true},
        StreamCase{"loops", kRamp, 1, true, 1, 1, 1, 6, {0, 100, 200, 300, 0, 100}, true},
        StreamCase{"double_pitch_skips", kRamp, 1, true, 2, 1, 1, 4, {0, 200, 0, 200}, true},
        // Between two frames, and from the last back to the first when looping.
        StreamCase{"half_pitch_interpolates", kRamp, 1, true, 0.5f, 1, 1, 8, {0, 50, 100, 150, 200, 250, 300, 150},
                   true},
        StreamCase{"one_pass_ends_in_silence", kRamp, 1, false, 1, 1, 1, 6, {0, 100, 200, 300, 0, 0}, false},
        StreamCase{"volume", kRamp, 1, true, 1, 0.5f, 1, 4, {0, 50, 100, 150}, true},
        StreamCase{"mono_to_stereo", kRamp, 1, true, 1, 1, 2, 2, {0, 0, 100, 100}, true},
        StreamCase{"stereo", {10, -10, 20, -20}, 2, true, 1, 1, 2, 3, {10, -10, 20, -20, 10, -10}, true},
        // Zero would freeze the stream: it is taken as the smallest pitch.
        StreamCase{"zero_pitch", kRamp, 1, true, 0, 1, 1, 2, {0, 1}, true},
        StreamCase{"loud_stays_in_range", {32767, -32768}, 1, true, 1, 1, 1, 2, {32767, -32768}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlAudioStream, StoppedOrEmptyFillsSilence) {
    MusicStream stream;
    // A filler other than 0, so the silence checked below must have been written by Fill. It is
    // put back before the second call for the same reason.
    Samples out(4, 5);
    stream.Fill(out.data(), 4, 1);
    EXPECT_EQ(out, Samples(4, 0));
    auto samples = std::make_shared<Samples>(kRamp);
    stream.Start(samples, samples->data(), 4, 1, true);
    stream.Stop();
    out.assign(4, 5);
    stream.Fill(out.data(), 4, 1);
    EXPECT_EQ(out, Samples(4, 0));
    EXPECT_FALSE(stream.playing());
}

// --- the backend on SDL's dummy driver ---

class DummyDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before Create, since SDL reads the variable when it opens its audio. The
        // dummy driver accepts sound without needing a device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio_ = SdlAudio::Create();
        ASSERT_FALSE(audio_->silent()) << "the dummy driver opens";
    }
    void TearDown() override {
        // The backend goes first, while the driver setting it was opened with is still in place.
        audio_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(DummyDriver, DecodesEveryShippedClipAtItsLength) {
    struct Row {
        const char* path;
        double seconds;
    };
    for (const Row& row : {Row{"sound/bgm/Casual Funny Puzzle Music (loop)", 64.0}, Row{"sound/sfx/DM-CGS-31", 0.12},
                           Row{"sound/sfx/guiro_1", 0.30}, Row{"sound/sfx/drum_2", 0.35},
                           Row{"sound/sfx/TaskDone2", 1.22}, Row{"sound/sfx/DM-CGS-45", 2.87}}) {
        SCOPED_TRACE(row.path);
        const Platform::AudioClipRef clip = audio_->LoadClip(row.path);
        ASSERT_NE(clip, nullptr);
        // The length comes from the decoded clip, so this also notices a file that was cut short.
        // 20 ms of slack allows for the rounded values in the table.
        EXPECT_NEAR(clip->length(), row.seconds, 0.02);
        EXPECT_NE(clip->data(), nullptr);
    }
    EXPECT_EQ(audio_->LoadClip("sound/sfx/none such"), nullptr);
}

TEST_F(DummyDriver, EffectsOverlapOnThePoolAndTheOldestGivesWay) {
    const Platform::AudioClipRef clip = audio_->LoadClip("sound/sfx/DM-CGS-45");
    ASSERT_NE(clip, nullptr);
    // The clip lasts 2.87 s, far longer than the test runs, so no effect ends by itself and the
    // counts below are exact.
    for (int i = 0; i < 3; ++i) audio_->PlayEffect(clip);
    EXPECT_EQ(audio_->playingEffects(), 3);
    // With the three already playing this makes seven requests more than there are channels. Each
    // extra one takes over a channel in use, so the count stops at the size of the pool.
    for (int i = 0; i < SdlAudio::kEffectChannels + 4; ++i) audio_->PlayEffect(clip);
    EXPECT_EQ(audio_->playingEffects(), SdlAudio::kEffectChannels);
    audio_->StopEffects();
    EXPECT_EQ(audio_->playingEffects(), 0);
}

TEST_F(DummyDriver, MusicPlaysAndStops) {
    const Platform::AudioClipRef clip = audio_->LoadClip("sound/bgm/Casual Funny Puzzle Music (loop)");
    ASSERT_NE(clip, nullptr);
    // Pitch and volume are set while no music plays, so the backend has to accept them before
    // PlayMusic.
    audio_->SetMusicPitch(1.5f);
    audio_->SetVolume(AudioChannel::Music, 0.5f);
    audio_->PlayMusic(clip, true);
    EXPECT_TRUE(audio_->musicPlaying());
    audio_->StopMusic();
    EXPECT_FALSE(audio_->musicPlaying());
}

// --- no device ---

// In a child process, so "once per process" is measured from a clean start.
TEST(SdlAudioSilent, RunsSilentFindsClipsAndSaysSoOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No driver has this name, so opening the audio fails and Create must fall back to the
        // silent backend. The change stays in the child process.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        int warnings = 0;
        Platform::Logger::SetHandler([&](const std::string& message, const std::string&, Platform::LogType type) {
            if (type == Platform::LogType::Warning && message.find("no audio device") != std::string::npos) {
                ++warnings;
            }
        });
        int failures = 0;
        // The backend is created twice, but the warning must come once per process, so the counter
        // should end at 1.
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<SdlAudio> audio = SdlAudio::Create();
            // Each check adds 0 or 1 to the failures. An assertion made here would be reported in
            // the child, where the parent cannot see it.
            failures += !audio->silent();
            const Platform::AudioClipRef clip = audio->LoadClip("sound/sfx/drum_2");
            failures += clip == nullptr;
            failures += audio->LoadClip("sound/sfx/none such") != nullptr;
            // Playing must be accepted and do nothing: the two checks after it find neither music
            // nor effects running.
            audio->PlayEffect(clip);
            audio->PlayMusic(clip, true);
            failures += audio->musicPlaying();
            failures += audio->playingEffects() != 0;
        }
        // _exit leaves at once, so the child does not go on to run the remaining tests. The code
        // carries the result: the number of warnings if all checks passed, otherwise 100 plus the
        // failures. Five checks in two rounds give at most 110, which fits into an exit status.
        _exit(failures == 0 ? warnings : 100 + failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Must come before the exit status is read, which has a meaning only after a normal exit. A
    // child that crashed fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "1: one warning and every check passed";
}

} // namespace
