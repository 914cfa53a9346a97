// The headless audio backend: plays nothing and records what would play, when
// (game and real time) and how loud, for tests and the automation driver
// (every start also goes to the activity log, which the driver's `played`
// reports). Clips are found through the resource loader; a file that is there
// counts as a sound.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"

namespace Platform {

class HeadlessAudio : public AudioBackend {
public:
    struct Played {
        std::string clip;  // AudioClip::name(), "sfx/drum_2"
        AudioChannel channel = AudioChannel::Effects;
        double time = 0;      // game time
        double realtime = 0;  // real time since start
        float volume = 1;
        float pitch = 1;  // music only
        bool loop = false;
    };

    // Sets itself as the current backend; the destructor puts back the silent one.
    HeadlessAudio();
    ~HeadlessAudio() override;

    AudioClipRef LoadClip(const std::string& resourcePath) override;
    void PlayMusic(const AudioClipRef& clip, bool loop) override;
    void StopMusic() override;
    bool musicPlaying() const override { return musicPlaying_; }
    void SetMusicPitch(float pitch) override { musicPitch_ = pitch; }
    void PlayEffect(const AudioClipRef& clip) override;
    void StopEffects() override { ++effectStops_; }
    void SetVolume(AudioChannel channel, float volume) override;

    // A long driver run keeps the latest of these, so memory stays bounded.
    static constexpr size_t kKeptEntries = 4096;

    // Every start (the latest kKeptEntries at least), oldest first.
    const std::vector<Played>& played() const { return played_; }
    void ClearPlayed() { played_.clear(); }
    // Resource paths asked for, found or not (as many).
    const std::vector<std::string>& loads() const { return loads_; }

    const std::string& musicClip() const { return musicClip_; }
    float musicVolume() const { return musicVolume_; }
    float musicPitch() const { return musicPitch_; }
    float effectVolume() const { return effectVolume_; }
    int musicStops() const { return musicStops_; }
    int effectStops() const { return effectStops_; }

private:
    void Record(const AudioClip& clip, AudioChannel channel, bool loop);

    std::vector<Played> played_;
    std::vector<std::string> loads_;
    std::string musicClip_;
    bool musicPlaying_ = false;
    float musicVolume_ = 1, musicPitch_ = 1, effectVolume_ = 1;
    int musicStops_ = 0, effectStops_ = 0;
};

} // namespace Platform
