// Audio: clips, the backend that plays them, and the source component the game
// plays through.
//
//   AudioClip     a sound resource ("sound/sfx/drum_2"), decoded by the backend
//   AudioBackend  one looping music channel and a pool of effect channels, so
//                 effects overlap; volume per channel kind, pitch for the music.
//                 sdl/sdl_audio.h plays through the sound card,
//                 headless/headless_audio.h records what would play.
//   AudioSource   a component bound to one channel kind. Switching it off
//                 (disabling it, or its node going inactive) is muting: it
//                 stops what it plays and plays nothing until switched on;
//                 a music source switched on again plays its clip from the
//                 start (playOnEnable).
//
// Without a backend set, a silent one answers: clips are found on disk and
// nothing plays. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"

namespace Platform {

class AudioClip {
public:
    // data: the backend's decoded samples (nothing on a silent backend).
    AudioClip(std::string resourcePath, double length, std::shared_ptr<void> data)
        : resourcePath_(std::move(resourcePath)), length_(length), data_(std::move(data)) {}

    // "sound/sfx/drum_2".
    const std::string& resourcePath() const { return resourcePath_; }
    // The path below "sound/" ("sfx/drum_2"): the name the activity log shows.
    std::string name() const;
    // Seconds at pitch 1; 0 when the backend did not decode it.
    double length() const { return length_; }
    const std::shared_ptr<void>& data() const { return data_; }

private:
    std::string resourcePath_;
    double length_ = 0;
    std::shared_ptr<void> data_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

enum class AudioChannel { Music, Effects };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The clip of a resource path without extension; nothing when there is
    // no such resource or it is not a sound (the caller logs).
    virtual AudioClipRef LoadClip(const std::string& resourcePath) = 0;

    // The music channel holds one clip: PlayMusic starts it from the start,
    // replacing what played before.
    virtual void PlayMusic(const AudioClipRef& clip, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual bool musicPlaying() const = 0;
    // 1 is normal; speed and pitch change together (resampling).
    virtual void SetMusicPitch(float pitch) = 0;

    // Plays the clip once on a free effect channel (the oldest effect gives
    // way when all are busy); earlier effects go on.
    virtual void PlayEffect(const AudioClipRef& clip) = 0;
    virtual void StopEffects() = 0;

    // 0 to 1 (values outside are clamped); applies to what is playing too.
    virtual void SetVolume(AudioChannel channel, float volume) = 0;

    // The running backend; a silent one when none is set.
    static AudioBackend& Current();
    static void SetCurrent(AudioBackend* backend);
};

// One source of sound in the scene. A Music source drives the music channel;
// an Effects source plays one-shots on the effect pool.
class AudioSource : public Component {
public:
    explicit AudioSource(AudioChannel channel) : channel_(channel) {}

    AudioChannel channel() const { return channel_; }

    const AudioClipRef& clip() const { return clip_; }
    // Setting another clip on a playing music source stops it.
    void SetClip(AudioClipRef clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Play the clip when switched on (the music source's way to resume).
    bool playOnEnable() const { return playOnEnable_; }
    void SetPlayOnEnable(bool play) { playOnEnable_ = play; }

    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Music only; effects play at pitch 1.
    void SetPitch(float pitch);

    // The clip from its start (music) or once (effects); nothing while
    // switched off or without a clip.
    void Play();
    // Music: stops the channel. Effects: stops every effect.
    void Stop();
    // Effects: the clip once, beside what plays; nothing while switched off.
    void PlayOneShot(const AudioClipRef& clip);
    // Music: whether the channel plays this source's clip.
    bool isPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioChannel channel_;
    AudioClipRef clip_;
    bool loop_ = false;
    bool playOnEnable_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool started_ = false;  // music: Play ran and Stop did not since
};

} // namespace Platform
