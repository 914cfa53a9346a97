// The SDL2_mixer audio backend: effects on a pool of mixer channels, the music
// through our own looping stream (hooked into the mixer) so its pitch can
// change by resampling. No audio device (a server, CI) is not an error: the
// backend then runs silent, finds clips on disk and says so once in the log.
// No SDL types here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio.h"

namespace Platform {

// A looping (or one-pass) stream over decoded signed 16-bit interleaved
// frames, read at `pitch` frames per output frame with linear interpolation.
// Filled from the audio thread; every member locks.
class MusicStream {
public:
    // keepAlive owns the samples for as long as the stream reads them.
    void Start(std::shared_ptr<const void> keepAlive, const int16_t* samples, size_t frames, int channels,
               bool loop);
    void Stop();
    bool playing() const;
    void SetPitch(float pitch);
    void SetVolume(float volume);
    // The read position in source frames.
    double position() const;

    // Writes `frames` frames of `channels` channels into out (silence when
    // not playing); a one-pass stream stops at its end.
    void Fill(int16_t* out, size_t frames, int channels);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const void> keepAlive_;
    const int16_t* samples_ = nullptr;
    size_t frames_ = 0;
    int channels_ = 2;
    bool loop_ = false;
    bool playing_ = false;
    double position_ = 0;
    float pitch_ = 1;
    float volume_ = 1;
};

class SdlAudio : public AudioBackend {
public:
    static constexpr int kEffectChannels = 16;

    // Opens the default audio device; silent (logged once per process) when
    // there is none. Sets itself as the current backend.
    static std::unique_ptr<SdlAudio> Create();
    ~SdlAudio() override;

    bool silent() const { return !open_; }

    AudioClipRef LoadClip(const std::string& resourcePath) override;
    void PlayMusic(const AudioClipRef& clip, bool loop) override;
    void StopMusic() override { music_.Stop(); }
    bool musicPlaying() const override { return music_.playing(); }
    void SetMusicPitch(float pitch) override { music_.SetPitch(pitch); }
    void PlayEffect(const AudioClipRef& clip) override;
    void StopEffects() override;
    void SetVolume(AudioChannel channel, float volume) override;

    // Effects sounding now.
    int playingEffects() const;

private:
    SdlAudio() = default;
    bool Open();
    static void FillMusic(void* self, uint8_t* stream, int bytes);

    bool open_ = false;
    int channels_ = 2;
    int frequency_ = 44100;
    float effectVolume_ = 1;
    MusicStream music_;
};

} // namespace Platform
