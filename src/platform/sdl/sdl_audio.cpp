/*
 * Plays music and effects through SDL_mixer. PlayMusic hands a clip's decoded samples to the
 * MusicStream, and the mixer's audio thread pulls them out through the FillMusic hook, while
 * effects go straight to mixer channels. The stream's mutex is where game calls and the audio
 * thread meet. Without a device open_ stays false and playback calls return before touching the
 * mixer.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/logger.h"
#include "platform/resources.h"

namespace Platform {

// --- MusicStream ---

void MusicStream::Start(std::shared_ptr<const void> keepAlive, const int16_t* samples, size_t frames, int channels,
                        bool loop) {
    std::lock_guard lock(mutex_);
    // Replacing the old owner may free its samples, so it happens under the lock, when Fill cannot
    // be reading them.
    keepAlive_ = std::move(keepAlive);
    samples_ = samples;
    frames_ = frames;
    channels_ = std::max(channels, 1);
    loop_ = loop;
    position_ = 0;
    // Null or empty input counts as not playing, which keeps Fill from indexing it.
    playing_ = samples_ && frames_ > 0;
}

void MusicStream::Stop() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    keepAlive_.reset();
    samples_ = nullptr;
    frames_ = 0;
}

bool MusicStream::playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

void MusicStream::SetPitch(float pitch) {
    std::lock_guard lock(mutex_);
    // Zero or negative would freeze or reverse the stream.
    pitch_ = std::clamp(pitch, 0.01f, 8.0f);
}

void MusicStream::SetVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

double MusicStream::position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

void MusicStream::Fill(int16_t* out, size_t frames, int channels) {
    std::lock_guard lock(mutex_);
    size_t f = 0;
    for (; f < frames && playing_; ++f) {
        // The whole part picks the frame, the fraction blends in the next one: at position 2.25,
        // samples 100 and 200 give 125.
        const size_t i = static_cast<size_t>(position_);
        const double frac = position_ - static_cast<double>(i);
        size_t j = i + 1;
        // The last frame blends into frame 0 when looping, so the seam is smooth; a one-pass
        // stream blends it with itself.
        if (j >= frames_) j = loop_ ? 0 : frames_ - 1;
        for (int c = 0; c < channels; ++c) {
            // Output channels beyond the source's repeat its last one, so mono sounds on both
            // sides.
            const int source = std::min(c, channels_ - 1);
            const double a = samples_[i * static_cast<size_t>(channels_) + static_cast<size_t>(source)];
            const double b = samples_[j * static_cast<size_t>(channels_) + static_cast<size_t>(source)];
            const double value = (a + (b - a) * frac) * volume_;
            out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
        }
        position_ += pitch_;
        if (position_ >= static_cast<double>(frames_)) {
            // The overshoot is kept, so the loop does not drift. A high pitch can pass a tiny clip
            // several times in one step: 3 frames, position 2 plus pitch 8 gives 10, which wraps
            // to 1.
            if (loop_) position_ = std::fmod(position_, static_cast<double>(frames_));
            else playing_ = false;
        }
    }
    if (f < frames) std::memset(out + f * static_cast<size_t>(channels), 0, (frames - f) * static_cast<size_t>(channels) * sizeof(int16_t));
}

// --- SdlAudio ---

namespace {

Mix_Chunk* ChunkOf(const AudioClipRef& clip) {
    return clip ? static_cast<Mix_Chunk*>(clip->data().get()) : nullptr;
}

bool& SilenceReported() {
    static bool reported = false;
    return reported;
}

} // namespace

std::unique_ptr<SdlAudio> SdlAudio::Create() {
    auto audio = std::unique_ptr<SdlAudio>(new SdlAudio());
    // A failed open still yields a registered backend, a silent one.
    audio->open_ = audio->Open();
    AudioBackend::SetCurrent(audio.get());
    return audio;
}

bool SdlAudio::Open() {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        reason = Mix_GetError();
        // Undone here because the destructor returns early when open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!reason.empty()) {
        if (!SilenceReported()) Debug::LogWarningf("Audio: no audio device ({}); the game runs silent", reason);
        SilenceReported() = true;
        return false;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Debug::LogWarningf("Audio: no Ogg decoder ({}); music clips will not load", Mix_GetError());
    }
    Uint16 format = 0;
    // The mixer may settle on another rate or channel count than requested; clip lengths and music
    // frame sizes depend on the real ones.
    Mix_QuerySpec(&frequency_, &format, &channels_);
    Mix_AllocateChannels(kEffectChannels);
    // Hooked last: from here the audio thread may call FillMusic, which reads channels_ without a
    // lock.
    Mix_HookMusic(&SdlAudio::FillMusic, this);
    return true;
}

SdlAudio::~SdlAudio() {
    if (&AudioBackend::Current() == this) AudioBackend::SetCurrent(nullptr);
    if (!open_) return;
    // Unhooked first, so the audio thread no longer calls into this object while the rest is torn
    // down.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    music_.Stop();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::FillMusic(void* self, uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(audio->channels_);
    audio->music_.Fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / frameBytes, audio->channels_);
}

AudioClipRef SdlAudio::LoadClip(const std::string& resourcePath) {
    const std::optional<std::string> file = Resources::Find(resourcePath);
    if (!file) return nullptr;
    // A clip without data, unlike null, tells the caller that the file exists; ChunkOf then gives
    // null and playing it does nothing.
    if (!open_) return std::make_shared<AudioClip>(resourcePath, 0, nullptr);
    Mix_Chunk* chunk = Mix_LoadWAV(file->c_str());
    if (!chunk) {
        Debug::LogWarningf("Audio: cannot decode '{}' ({})", *file, Mix_GetError());
        return nullptr;
    }
    const double frameBytes = sizeof(int16_t) * static_cast<double>(channels_);
    // alen counts bytes in the device's format: 176400 bytes of 16-bit stereo at 44100 Hz last 1
    // second.
    const double length = static_cast<double>(chunk->alen) / frameBytes / frequency_;
    std::shared_ptr<void> data(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    return std::make_shared<AudioClip>(resourcePath, length, std::move(data));
}

void SdlAudio::PlayMusic(const AudioClipRef& clip, bool loop) {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!open_ || !chunk) return;
    const size_t frames = chunk->alen / (sizeof(int16_t) * static_cast<size_t>(channels_));
    music_.Start(clip->data(), reinterpret_cast<const int16_t*>(chunk->abuf), frames, channels_, loop);
}

void SdlAudio::PlayEffect(const AudioClipRef& clip) {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!open_ || !chunk) return;
    if (Mix_PlayChannel(-1, chunk, 0) >= 0) return;
    // Every channel busy: the oldest effect gives way.
    const int oldest = Mix_GroupOldest(-1);
    // The effects may have ended since the failed attempt; this one is then dropped.
    if (oldest < 0) return;
    Mix_HaltChannel(oldest);
    Mix_PlayChannel(oldest, chunk, 0);
}

void SdlAudio::StopEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::SetVolume(AudioChannel channel, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (channel == AudioChannel::Music) {
        music_.SetVolume(volume);
        return;
    }
    effectVolume_ = volume;
    if (open_) Mix_Volume(-1, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

int SdlAudio::playingEffects() const { return open_ ? Mix_Playing(-1) : 0; }

} // namespace Platform
