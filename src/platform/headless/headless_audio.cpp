/*
 * Replaces sound output with bookkeeping. Clips are looked up by path, and each start passes
 * through Record, which stores the clock times and the levels in force and informs the activity
 * log. Both lists are trimmed as they grow.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>

#include "platform/activity_log.h"
#include "platform/frame_clock.h"
#include "platform/resources.h"

namespace Platform {
namespace {

// Drops the oldest entries once there are twice as many as are kept.
template <typename T>
void KeepLatest(std::vector<T>& list) {
    // Waiting for 8192 entries before cutting back to 4096 keeps the costly erase at the front
    // rare.
    if (list.size() < 2 * HeadlessAudio::kKeptEntries) return;
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(HeadlessAudio::kKeptEntries));
}

} // namespace

HeadlessAudio::HeadlessAudio() { AudioBackend::SetCurrent(this); }

HeadlessAudio::~HeadlessAudio() {
    // A backend installed after this one stays current.
    if (&AudioBackend::Current() == this) AudioBackend::SetCurrent(nullptr);
}

AudioClipRef HeadlessAudio::LoadClip(const std::string& resourcePath) {
    loads_.push_back(resourcePath);
    KeepLatest(loads_);
    if (!Resources::Find(resourcePath)) return nullptr;
    return std::make_shared<AudioClip>(resourcePath, 0, nullptr);
}

void HeadlessAudio::PlayMusic(const AudioClipRef& clip, bool loop) {
    // A clip that was not found changes nothing: earlier music still counts as playing.
    if (!clip) return;
    musicClip_ = clip->name();
    musicPlaying_ = true;
    Record(*clip, AudioChannel::Music, loop);
}

void HeadlessAudio::StopMusic() {
    // The clip's name is kept, and a stop counts even when nothing was playing.
    musicPlaying_ = false;
    ++musicStops_;
}

void HeadlessAudio::PlayEffect(const AudioClipRef& clip) {
    if (clip) Record(*clip, AudioChannel::Effects, false);
}

void HeadlessAudio::SetVolume(AudioChannel channel, float volume) {
    (channel == AudioChannel::Music ? musicVolume_ : effectVolume_) = std::clamp(volume, 0.0f, 1.0f);
}

void HeadlessAudio::Record(const AudioClip& clip, AudioChannel channel, bool loop) {
    const bool music = channel == AudioChannel::Music;
    // Levels are copied, so a later SetVolume does not alter this entry.
    played_.push_back({clip.name(), channel, Time::time(), Time::realtimeSinceStartup(),
                       music ? musicVolume_ : effectVolume_, music ? musicPitch_ : 1.0f, loop});
    KeepLatest(played_);
    ActivityLog::SoundPlayed(clip.name());
}

} // namespace Platform
