// SoundManager and WLSoundManager on the headless audio backend: mute
// switches, music, delayed effects on game time, the one-button-sound rule,
// missing clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/kv_store.h"
#include "ui/sound_test_support.h"

namespace SoundTest {
namespace {

using App::SoundManager;
using Platform::LogType;
using Platform::Prefs;
using Strings = std::vector<std::string>;

const std::string kMusic = WLSoundManager::BGM_title;
// The list of played clips names them without the leading "sound/", while the list of loads has
// the full path, such as "sound/sfx/drum_2".
const std::string kMusicClip = "bgm/" + kMusic;

// --- stored mutes at start-up ---

struct StoredMuteCase {
    // The two stored values and what must be heard with them. Music and effects have separate
    // switches, so the rows cover each one alone as well as both.
    const char* name;
    int muteBgm, muteSfx;
    bool musicPlays, effectPlays;
};

class StoredMutes : public SoundFixture, public ::testing::WithParamInterface<StoredMuteCase> {};

TEST_P(StoredMutes, SwitchTheSourcesAtInit) {
    const StoredMuteCase& c = GetParam();
    // Stored before Init, because Init is where the saved switches are taken over.
    Prefs::SetInt("IsMuteBGM", c.muteBgm);
    Prefs::SetInt("IsMuteSFX", c.muteSfx);
    SoundManager::Init();
    SoundManager::PlayBGM(kMusic);
    SoundManager::PlayFX("TaskDone2", 0);

    EXPECT_EQ(Music(), c.musicPlays ? Strings{kMusicClip} : Strings{});
    EXPECT_EQ(Effects(), c.effectPlays ? Strings{"sfx/TaskDone2"} : Strings{});
    EXPECT_EQ(audio_->musicPlaying(), c.musicPlays);
    // A muted effect is not even loaded.
    EXPECT_EQ(Loaded("sound/sfx/TaskDone2"), c.effectPlays);
    // The getters must agree with what is heard: a stored 2 reads as not muted, just as the row
    // two_is_not_one expects both sounds to play.
    EXPECT_EQ(SoundManager::IsMuteBGM(), c.muteBgm == 1);
    EXPECT_EQ(SoundManager::IsMuteSFX(), c.muteSfx == 1);
}

INSTANTIATE_TEST_SUITE_P(Sound, StoredMutes,
                         ::testing::Values(StoredMuteCase{"none", 0, 0, true, true},
                                           StoredMuteCase{"music", 1, 0, false, true},
                                           StoredMuteCase{"effects", 0, 1, true, false},
                                           StoredMuteCase{"both", 1, 1, false, false},
                                           // Only 1 means muted.
                                           StoredMuteCase{"two_is_not_one", 2, 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- switching at run time ---

TEST_F(SoundFixture, MutingMusicSilencesItAtOnceAndUnmutingStartsItAgainFromTheStart) {
    SoundManager::Init();
    SoundManager::PlayBGM(kMusic);
    // Lets the music run for a second, so that it has a position to lose when it is muted.
    Seconds(1);

    SoundManager::SetIsMuteBGM(true);
    EXPECT_FALSE(audio_->musicPlaying());
    // The fallback of -1 tells a missing key from a stored 0, which matters for the check after
    // unmuting.
    EXPECT_EQ(Prefs::GetInt("IsMuteBGM", -1), 1);

    SoundManager::SetIsMuteBGM(false);
    EXPECT_TRUE(audio_->musicPlaying());
    EXPECT_EQ(Prefs::GetInt("IsMuteBGM", -1), 0);
    // A second entry means that the clip was started anew; resuming it would have left one. The
    // next line checks that the restart still loops.
    ASSERT_EQ(Music(), (Strings{kMusicClip, kMusicClip}));
    EXPECT_TRUE(audio_->played().back().loop);
}

TEST_F(SoundFixture, MusicSetWhileMutedStartsWhenUnmutedAndTheSameIdDoesNotRestartIt) {
    Prefs::SetInt("IsMuteBGM", 1);
    SoundManager::Init();
    // The id is remembered although nothing is heard. That gives the unmute below a track to
    // start.
    SoundManager::PlayBGM(kMusic);
    EXPECT_TRUE(Music().empty());
    SoundManager::SetIsMuteBGM(false);
    SoundManager::PlayBGM(kMusic);  // the id is set already, audible or not
    EXPECT_EQ(Music(), Strings{kMusicClip});
}

TEST_F(SoundFixture, MutingEffectsStopsTheNewOnesButNotOneAlreadyWaiting) {
    SoundManager::Init();
    // The mute switch is read when an effect is requested, not when its delay ends. This one is
    // accepted before the switch changes and still sounds 0.3 s later; the undelayed one after it
    // is refused.
    SoundManager::PlayFX("DM-CGS-45", 0.3f);
    SoundManager::SetIsMuteSFX(true);
    SoundManager::PlayFX("TaskDone2", 0);
    EXPECT_EQ(Prefs::GetInt("IsMuteSFX", -1), 1);
    Seconds(0.5);
    EXPECT_EQ(Effects(), Strings{"sfx/DM-CGS-45"});
}

TEST_F(SoundFixture, SetMuteSwitchesTheMusicOffWithoutStoringItAndPlayBGMSwitchesItBackOn) {
    SoundManager::Init();
    SoundManager::PlayBGM(kMusic);
    SoundManager::SetMute();
    EXPECT_FALSE(audio_->musicPlaying());
    // Nothing has written the key, neither Init nor SetMute, so the silence lasts for this run
    // only and the player's saved choice is untouched.
    EXPECT_FALSE(Prefs::HasKey("IsMuteBGM"));
    // Without an id this plays the current clip from its start, which is why the list below holds
    // the same track twice.
    SoundManager::PlayBGM();
    EXPECT_TRUE(audio_->musicPlaying());
    EXPECT_EQ(Music(), (Strings{kMusicClip, kMusicClip}));
}

// --- music sequences ---

enum class Op { Play, PlayMissing, PlayCurrent, Stop };

struct MusicCase {
    const char* name;
    std::vector<Op> ops;
    // How often the backend was told to start music, so a restart counts although the track is the
    // same.
    int starts;
    bool playingAfter;
};

class MusicSequence : public SoundFixture, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicSequence, StartsTheMusicAsOftenAsExpected) {
    SoundManager::Init();
    for (Op op : GetParam().ops) {
        switch (op) {
            case Op::Play: SoundManager::PlayBGM(kMusic); break;
            case Op::PlayMissing: SoundManager::PlayBGM("no such music"); break;
            case Op::PlayCurrent: SoundManager::PlayBGM(); break;
            case Op::Stop: SoundManager::StopBGM(); break;
        }
        // Steps a frame after each operation, so that the operations do not all fall into the same
        // instant.
        Frames(1);
    }
    EXPECT_EQ(static_cast<int>(Music().size()), GetParam().starts);
    EXPECT_EQ(audio_->musicPlaying(), GetParam().playingAfter);
}

// Playing the id that is already set starts nothing, so same_id_twice gives 1. Stopping forgets
// the id, so the same track can start again and again_after_stop gives 2. After a stop, PlayBGM
// without an id has no clip, which leaves the count at 1 and the music off.
INSTANTIATE_TEST_SUITE_P(
    Sound, MusicSequence,
    ::testing::Values(MusicCase{"same_id_twice", {Op::Play, Op::Play}, 1, true},
                      MusicCase{"again_after_stop", {Op::Play, Op::Stop, Op::Play}, 2, true},
                      MusicCase{"stop", {Op::Play, Op::Stop}, 1, false},
                      // A missing track leaves the current one playing.
                      MusicCase{"missing_id", {Op::Play, Op::PlayMissing}, 1, true},
                      MusicCase{"play_current_restarts", {Op::Play, Op::PlayCurrent}, 2, true},
                      // StopBGM removed the clip: nothing to play.
                      MusicCase{"play_current_after_stop", {Op::Play, Op::Stop, Op::PlayCurrent}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFixture, VolumesAndPitchReachTheChannels) {
    SoundManager::Init();
    // All three values are set before anything plays, so the manager has to keep them and apply
    // them to sounds that start later.
    SoundManager::SetBgmVolume(0.5f);
    SoundManager::SetBgmPitch(1.25f);
    SoundManager::SetSfxVolume(0.25f);
    SoundManager::PlayBGM(kMusic);
    SoundManager::PlayFX("drum_2", 0);
    // Entries stand in the order of the calls: the music is at index 0 and the effect at index 1.
    ASSERT_EQ(audio_->played().size(), 2u);
    EXPECT_FLOAT_EQ(audio_->played()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio_->played()[0].pitch, 1.25f);
    EXPECT_FLOAT_EQ(audio_->played()[1].volume, 0.25f);
    // Volume 0 must not count as a stop. The music runs on unheard, so raising the volume again
    // needs no restart.
    SoundManager::SetBgmVolume(0);  // the rewarded advert's silence, while playing
    EXPECT_FLOAT_EQ(audio_->musicVolume(), 0);
    EXPECT_TRUE(audio_->musicPlaying());
}

// --- delayed effects run on game time ---

struct DelayCase {
    const char* name;
    float delay;
    float timeScale;
    // Kept apart from delay because the two can differ: a delay of -1 is treated as none, so its
    // effect starts at 0.
    double gameAt;  // game time the effect starts (0: at once)
};

class DelayedEffect : public SoundFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedEffect, StartsAfterItsDelayOfGameTime) {
    const DelayCase& c = GetParam();
    SoundManager::Init();
    Platform::Time::SetTimeScale(c.timeScale);
    const double start = Platform::Time::time();
    // Both clocks are noted, because the delay is measured in game time and passes faster or
    // slower in real time when the time scale is not 1.
    const double startReal = Platform::Time::realtimeSinceStartup();
    SoundManager::PlayFX("DM-CGS-45", c.delay);
    if (c.gameAt > 0) {
        EXPECT_TRUE(Effects().empty());
        // Not a frame early.
        while (Platform::Time::time() - start < c.gameAt - 1e-6) {
            // Checked before every frame up to the due time, so an effect that comes early fails
            // here with the game time at which it was heard.
            EXPECT_TRUE(Effects().empty()) << "at game time " << Platform::Time::time() - start;
            Frames(1);
        }
    }
    Frames(2);
    ASSERT_EQ(Effects(), Strings{"sfx/DM-CGS-45"});
    const auto& played = audio_->played().front();
    // The effect can only start on a frame, so it may be up to one sixtieth of a second off; the
    // tiny extra absorbs rounding.
    EXPECT_NEAR(played.time - start, c.gameAt, 1.0 / 60 + 1e-6);
    // Dividing by the scale gives the real wait: 0.3 s of game time at half speed takes 0.6 s, and
    // 1.0 s at double speed takes 0.5 s.
    EXPECT_NEAR(played.realtime - startReal, c.gameAt / c.timeScale, 1.0 / 60 + 1e-6);
    Platform::Time::SetTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(Sound, DelayedEffect,
                         ::testing::Values(DelayCase{"none", 0, 1, 0}, DelayCase{"negative", -1, 1, 0},
                                           DelayCase{"stage_clear", 0.3f, 1, 0.3},
                                           DelayCase{"half_speed", 0.3f, 0.5f, 0.3},
                                           DelayCase{"double_speed", 1.0f, 2, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFixture, EffectsOverlap) {
    SoundManager::Init();
    // All three are requested in one instant, one of them twice. Unlike button sounds, ordinary
    // effects are not limited to one per clock reading.
    for (const char* id : {"TaskDone2", "bonus_coin_1", "TaskDone2"}) SoundManager::PlayFX(id, 0);
    EXPECT_EQ(Effects(), (Strings{"sfx/TaskDone2", "sfx/bonus_coin_1", "sfx/TaskDone2"}));
    EXPECT_EQ(audio_->effectStops(), 0);
}

// --- one button sound per clock reading ---

struct ButtonSoundCase {
    const char* name;
    std::vector<int> framesBefore;  // frames stepped before each request
    int sounds;
};

class ButtonSound : public SoundFixture, public ::testing::WithParamInterface<ButtonSoundCase> {};

TEST_P(ButtonSound, OnePerClockReading) {
    SoundManager::Init();
    // Gives the button sound its clip id, which PlayFX_BTN plays.
    WLSoundManager::AssignClipID();
    // A 0 steps no frame, so that request sees the same clock reading as the one before it and
    // must stay silent.
    for (int frames : GetParam().framesBefore) {
        Frames(frames);
        SoundManager::PlayFX_BTN();
    }
    EXPECT_EQ(Effects(), Strings(static_cast<size_t>(GetParam().sounds), "sfx/DM-CGS-31"));
}

// In back_and_forth the requests fall on the clock readings 1, 1, 2, 2 and 3, counted in frames,
// so 3 sounds are heard. In clock_at_zero the first request is silent and the one a frame later
// sounds.
INSTANTIATE_TEST_SUITE_P(Sound, ButtonSound,
                         ::testing::Values(ButtonSoundCase{"two_in_one_instant", {1, 0}, 1},
                                           ButtonSoundCase{"three_in_one_instant", {1, 0, 0}, 1},
                                           ButtonSoundCase{"next_frame", {1, 1}, 2},
                                           ButtonSoundCase{"back_and_forth", {1, 0, 1, 0, 1}, 3},
                                           // Before the first frame the clock reads 0, the
                                           // start value of the last reading.
                                           ButtonSoundCase{"clock_at_zero", {0, 1}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFixture, ButtonSoundFollowsTheEffectsMute) {
    SoundManager::Init();
    WLSoundManager::AssignClipID();
    SoundManager::SetIsMuteSFX(true);
    // Moves the clock off 0. Otherwise the rule of one sound per reading would silence the button
    // by itself, and the test would pass without the mute.
    Frames(1);
    SoundManager::PlayFX_BTN();
    EXPECT_TRUE(Effects().empty());
}

// --- clips ---

struct ClipCase {
    const char* name;
    std::string id;
    bool bgm;
    bool available;
    std::string logged;  // the error line, or empty
};

class CheckClip : public SoundFixture, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(CheckClip, LoadsOnceOrLogsThePath) {
    const ClipCase& c = GetParam();
    SoundManager::Init();
    PlatformTest::LogRecorder log;
    EXPECT_EQ(SoundManager::CheckClip(c.id, c.bgm), c.available);
    // Asked a second time to tell the two outcomes apart: a loaded clip is answered from memory,
    // while a missing one goes to the backend again.
    EXPECT_EQ(SoundManager::CheckClip(c.id, c.bgm), c.available);
    std::vector<std::string> errors;
    for (const auto& line : log.lines) {
        if (line.type == LogType::Error) errors.push_back(line.message);
    }
    // An empty id is turned down before the backend is asked, so it causes neither a load nor a
    // log line.
    const size_t loadsExpected = c.id.empty() ? 0 : c.available ? 1 : 2;  // a missing clip is tried again
    EXPECT_EQ(audio_->loads().size(), loadsExpected);
    // Both attempts at a missing clip log the same line, so the expected list holds it twice.
    EXPECT_EQ(errors, c.logged.empty() ? Strings() : Strings(2, c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Sound, CheckClip,
    ::testing::Values(ClipCase{"effect", "drum_2", false, true, ""}, ClipCase{"music", kMusic, true, true, ""},
                      ClipCase{"missing_effect", "DM-CGS-99", false, false, "No Sound : sound/sfx/DM-CGS-99"},
                      ClipCase{"missing_music", "quiet", true, false, "No Sound : sound/bgm/quiet"},
                      // Music is not looked for among the effects.
                      ClipCase{"effect_as_music", "drum_2", true, false, "No Sound : sound/bgm/drum_2"},
                      ClipCase{"empty_id", "", false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing clip costs one error line and nothing more: the request after it plays as usual.
TEST_F(SoundFixture, AMissingEffectPlaysNothingAndTheGameGoesOn) {
    SoundManager::Init();
    PlatformTest::LogRecorder log;
    SoundManager::PlayFX("nothing here", 0);
    SoundManager::PlayFX("drum_2", 0);
    EXPECT_EQ(Effects(), Strings{"sfx/drum_2"});
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_EQ(log.lines.back().message, "No Sound : sound/sfx/nothing here");
}

TEST_F(SoundFixture, CallsBeforeInitDoNothing) {
    SoundManager::PlayBGM(kMusic);
    SoundManager::PlayBGM();
    SoundManager::PlayFX("drum_2", 0);
    SoundManager::PlayFX("drum_2", 0.1f);
    SoundManager::PlayFX_BTN();
    SoundManager::StopBGM();
    SoundManager::StopFX();
    SoundManager::SetMute();
    SoundManager::SetBgmVolume(0.3f);
    EXPECT_FALSE(SoundManager::CheckClip("drum_2", false));
    // Longer than the 0.1 s delay requested above, so a delayed effect that had been queued in
    // spite of the missing Init would have sounded by now.
    Seconds(0.5);
    EXPECT_TRUE(audio_->played().empty());
    EXPECT_TRUE(audio_->loads().empty());
}

TEST_F(SoundFixture, InitMakesOnePlayerThatLivesUnderTheCanvas) {
    SoundManager::Init();
    SoundManager* first = SoundManager::singleton;
    // A second Init must keep the existing player. Two of them under the canvas would mean two
    // sets of sound sources.
    SoundManager::Init();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SoundManager::singleton, first);
    int players = 0;
    for (const auto& child : Root().children()) players += child->name() == "SoundManager";
    EXPECT_EQ(players, 1);
    EXPECT_NE(first->_bgm, nullptr);
    EXPECT_NE(first->_fx, nullptr);
    // The player is a child of the root, so clearing the scene destroys it. The singleton must
    // then read null instead of pointing at the dead object.
    Platform::Scene::Clear();
    EXPECT_EQ(SoundManager::singleton, nullptr);
}

TEST_F(SoundFixture, AssignClipIDNamesTheFrameworkSoundsAndLoadsTheFiveCommonEffects) {
    SoundManager::Init();
    WLSoundManager::AssignClipID();
    EXPECT_EQ(SoundManager::SFX_button, "DM-CGS-31");
    EXPECT_EQ(SoundManager::SFX_popup_open, "guiro_1");
    EXPECT_EQ(SoundManager::SFX_popup_close, "drum_2");
    // The order counts here as well: the three named framework sounds load first, then two more
    // common effects.
    EXPECT_EQ(audio_->loads(), (Strings{"sound/sfx/DM-CGS-31", "sound/sfx/guiro_1", "sound/sfx/drum_2",
                                        "sound/sfx/DM-CGS-36", "sound/sfx/TaskDone2"}));
    // The set keeps the loaded clips, one entry for each of the five, which is why the play below
    // adds no load.
    EXPECT_EQ(SoundManager::singleton->_audioSet.size(), 5u);
    // Loaded once: playing them loads nothing more.
    SoundManager::PlayFX(SoundManager::SFX_popup_open, 0);
    EXPECT_EQ(audio_->loads().size(), 5u);
}

TEST_F(SoundFixture, StopFXStopsTheEffectsOnlyWhileTheyAreOn) {
    SoundManager::Init();
    SoundManager::StopFX();
    EXPECT_EQ(audio_->effectStops(), 1);
    SoundManager::SetIsMuteSFX(true);  // switching off stops them too
    // Taken after muting because the switch itself stops the effects. Compared with this count,
    // the StopFX call that follows must add nothing.
    const int afterMute = audio_->effectStops();
    SoundManager::StopFX();
    EXPECT_EQ(audio_->effectStops(), afterMute);
}

} // namespace
} // namespace SoundTest
