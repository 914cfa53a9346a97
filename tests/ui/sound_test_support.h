// A scene with the sound player on the headless audio backend: a headless
// backend stepping 1/60 s frames, a fresh store in a temporary directory, and
// the sound manager's statics back at their start values around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/kv_store.h"
#include "platform/test_support.h"
#include "scene/scene_test_support.h"
#include "ui/wl_sound_manager.h"

namespace SoundTest {

using Platform::HeadlessAudio;

inline void ResetSoundStatics() {
    App::SoundManager::SFX_button.clear();
    App::SoundManager::SFX_popup_open.clear();
    App::SoundManager::SFX_popup_close.clear();
    App::SoundManager::_prvBtnTm = 0;
}

class SoundFixture : public SceneTest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        ResetSoundStatics();
        audio_ = std::make_unique<HeadlessAudio>();
    }
    void TearDown() override {
        Platform::Scene::Clear();
        audio_.reset();
        ResetSoundStatics();
        Platform::Prefs::Close();
        SceneFixture::TearDown();
    }

    // Steps whole frames for about that much game time.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }

    // Clip names played, oldest first, on one channel.
    std::vector<std::string> Played(Platform::AudioChannel channel) const {
        std::vector<std::string> names;
        for (const auto& p : audio_->played()) {
            if (p.channel == channel) names.push_back(p.clip);
        }
        return names;
    }
    std::vector<std::string> Effects() const { return Played(Platform::AudioChannel::Effects); }
    std::vector<std::string> Music() const { return Played(Platform::AudioChannel::Music); }
    bool Loaded(const std::string& path) const {
        const auto& loads = audio_->loads();
        return std::find(loads.begin(), loads.end(), path) != loads.end();
    }

    PlatformTest::TempDir dir_;
    std::unique_ptr<HeadlessAudio> audio_;
};

} // namespace SoundTest
