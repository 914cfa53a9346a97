/*
 * Routes sound from AudioSource components to the installed AudioBackend, or to a silent one when
 * none is set. Sources keep their own volume, pitch and loop setting and hand them over when they
 * play, so changes made while switched off aren't lost. The music channel is shared, and started_
 * marks a source that started it.
 */
#include "platform/audio.h"

#include <algorithm>

#include "platform/resources.h"

namespace Platform {

std::string AudioClip::name() const {
    constexpr std::string_view kRoot = "sound/";
    // A path outside "sound/" is returned whole.
    if (resourcePath_.starts_with(kRoot)) return resourcePath_.substr(kRoot.size());
    return resourcePath_;
}

namespace {

// Finds clips on disk and plays nothing: the stand-in before a backend is set.
class SilentAudio : public AudioBackend {
public:
    AudioClipRef LoadClip(const std::string& resourcePath) override {
        if (!Resources::Find(resourcePath)) return nullptr;
        // Length 0 and no samples: the resource is found but not decoded.
        return std::make_shared<AudioClip>(resourcePath, 0, nullptr);
    }
    void PlayMusic(const AudioClipRef&, bool) override {}
    void StopMusic() override {}
    bool musicPlaying() const override { return false; }
    void SetMusicPitch(float) override {}
    void PlayEffect(const AudioClipRef&) override {}
    void StopEffects() override {}
    void SetVolume(AudioChannel, float) override {}
};

AudioBackend*& CurrentBackend() {
    static AudioBackend* current = nullptr;
    return current;
}

} // namespace

AudioBackend& AudioBackend::Current() {
    // Never destroyed: sources torn down at exit still ask for it.
    static SilentAudio* const silent = new SilentAudio;
    AudioBackend* current = CurrentBackend();
    return current ? *current : *silent;
}

// Keeps only the pointer, so the backend must outlive its use here; null brings back the silent
// one.
void AudioBackend::SetCurrent(AudioBackend* backend) { CurrentBackend() = backend; }

// The same clip object changes nothing, so its music plays on. Another one stops the music before
// the swap and isn't started by itself.
void AudioSource::SetClip(AudioClipRef clip) {
    if (clip == clip_) return;
    if (channel_ == AudioChannel::Music && isPlaying()) Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (isActiveAndEnabled()) AudioBackend::Current().SetVolume(channel_, volume_);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = pitch;
    if (channel_ == AudioChannel::Music && isActiveAndEnabled()) AudioBackend::Current().SetMusicPitch(pitch_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !clip_) return;
    AudioBackend& backend = AudioBackend::Current();
    if (channel_ == AudioChannel::Music) {
        // Volume and pitch go first, because the channel may still hold another source's values.
        backend.SetVolume(channel_, volume_);
        backend.SetMusicPitch(pitch_);
        backend.PlayMusic(clip_, loop_);
        started_ = true;
    } else {
        PlayOneShot(clip_);
    }
}

void AudioSource::Stop() {
    AudioBackend& backend = AudioBackend::Current();
    if (channel_ == AudioChannel::Music) {
        // A music source that hasn't started anything leaves the channel alone, so switching it
        // off doesn't cut another source's music.
        if (started_) backend.StopMusic();
        started_ = false;
    } else {
        backend.StopEffects();
    }
}

void AudioSource::PlayOneShot(const AudioClipRef& clip) {
    if (!isActiveAndEnabled() || !clip) return;
    AudioBackend& backend = AudioBackend::Current();
    backend.SetVolume(channel_, volume_);
    backend.PlayEffect(clip);
}

// started_ stays set when a clip runs out by itself, so the backend is asked as well.
bool AudioSource::isPlaying() const {
    return channel_ == AudioChannel::Music && started_ && AudioBackend::Current().musicPlaying();
}

void AudioSource::OnEnable() {
    // Volume changes made while switched off reach the backend here.
    AudioBackend::Current().SetVolume(channel_, volume_);
    if (playOnEnable_) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace Platform
