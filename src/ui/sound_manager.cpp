/*
 * Plays music and effects through two sources under one node that Init builds; the static calls
 * reach them through singleton. A play request by id goes through CheckClip, which loads the clip
 * into a map on first use, so the lookup that follows finds it. Muting is the enabled state of a
 * source: new effects are dropped while theirs is off, whereas music keeps its clip and id for
 * when it is switched on again.
 */
#include "ui/sound_manager.h"

#include "platform/frame_clock.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace App {

using Platform::AudioBackend;
using Platform::AudioChannel;
using Platform::AudioSource;
using Platform::Prefs;

namespace {
constexpr const char* kMuteBgmKey = "IsMuteBGM";
constexpr const char* kMuteSfxKey = "IsMuteSFX";
} // namespace

void SoundManager::Init() {
    if (singleton) return;
    Platform::Node* node = Platform::Scene::Root().AddChild("SoundManager");
    auto* player = node->AddComponent<SoundManager>();
    singleton = player;

    player->_bgm = node->AddChild("BGM")->AddComponent<AudioSource>(AudioChannel::Music);
    player->_bgm->SetLoop(true);
    player->_bgm->SetPlayOnEnable(true);
    player->_fx = node->AddChild("FX")->AddComponent<AudioSource>(AudioChannel::Effects);

    player->_bgm->SetEnabled(!IsMuteBGM());
    player->_fx->SetEnabled(!IsMuteSFX());
}

SoundManager::~SoundManager() {
    if (singleton == this) singleton = nullptr;
}

bool SoundManager::IsMuteBGM() { return Prefs::GetInt(kMuteBgmKey, 0) == 1; }

// The store is written even with no player; Init later switches the source by it.
void SoundManager::SetIsMuteBGM(bool mute) {
    if (singleton) singleton->_bgm->SetEnabled(!mute);
    Prefs::SetInt(kMuteBgmKey, mute ? 1 : 0);
}

bool SoundManager::IsMuteSFX() { return Prefs::GetInt(kMuteSfxKey, 0) == 1; }

void SoundManager::SetIsMuteSFX(bool mute) {
    if (singleton) singleton->_fx->SetEnabled(!mute);
    Prefs::SetInt(kMuteSfxKey, mute ? 1 : 0);
}

void SoundManager::PlayBGM(const std::string& id) {
    // The id is kept only after its clip is found, so a missing one leaves the current music and
    // its id alone.
    if (!singleton || singleton->prvPlayID == id || !CheckClip(id, true)) return;
    singleton->prvPlayID = id;
    AudioSource& bgm = *singleton->_bgm;
    bgm.SetClip(singleton->_audioSet[id]);
    bgm.SetLoop(true);
    bgm.Play();
}

void SoundManager::PlayBGM() {
    if (!singleton) return;
    AudioSource& bgm = *singleton->_bgm;
    // Switching the source on plays its clip already.
    if (!bgm.enabled()) bgm.SetEnabled(true);
    else bgm.Play();
}

void SoundManager::StopBGM() {
    if (!singleton) return;
    // Without the reset, PlayBGM with the same id would return early and stay silent.
    singleton->prvPlayID.reset();
    singleton->_bgm->Stop();
    singleton->_bgm->SetClip(nullptr);
}

void SoundManager::SetMute() {
    if (singleton) singleton->_bgm->SetEnabled(false);
}

void SoundManager::PlayFX(const std::string& id, float delay) {
    if (!singleton || !singleton->_fx->enabled() || !CheckClip(id, false)) return;
    const Platform::AudioClipRef& clip = singleton->_audioSet[id];
    if (delay <= 0) {
        singleton->_fx->PlayOneShot(clip);
    } else {
        singleton->StartRoutine(singleton->Co_DelayPlay(clip, delay));
    }
}

// Takes the clip by value, so the coroutine holds its own handle across the wait.
Platform::Routine SoundManager::Co_DelayPlay(Platform::AudioClipRef clip, float delay) {
    co_await Platform::WaitForSeconds{delay};
    // On the effect channel without asking the switch again.
    AudioBackend::Current().PlayEffect(clip);
}

void SoundManager::StopFX() {
    if (singleton && singleton->_fx->enabled()) singleton->_fx->Stop();
}

void SoundManager::PlayFX_BTN() {
    if (_btnSoundGiven > 0) return;
    const auto reading = static_cast<float>(Platform::Time::realtimeSinceStartup());
    // Two requests within one clock reading compare exactly equal: readings 12.5, 12.5 and 12.75
    // give sound, none, sound.
    if (reading != _prvBtnTm) PlayFX(SFX_button, 0);
    _prvBtnTm = reading;
}

void SoundManager::SetBgmVolume(float volume) {
    if (singleton) singleton->_bgm->SetVolume(volume);
}

void SoundManager::SetSfxVolume(float volume) {
    if (singleton) singleton->_fx->SetVolume(volume);
}

void SoundManager::SetBgmPitch(float pitch) {
    if (singleton) singleton->_bgm->SetPitch(pitch);
}

bool SoundManager::CheckClip(const std::string& id, bool bgm) {
    if (!singleton || id.empty()) return false;
    // The key is the id without its folder, so an id first loaded as music also answers a request
    // for an effect.
    if (singleton->_audioSet.count(id)) return true;
    const std::string path = std::string("sound/") + (bgm ? "bgm/" : "sfx/") + id;
    Platform::AudioClipRef clip = AudioBackend::Current().LoadClip(path);
    if (!clip) {
        Debug::LogError("No Sound : " + path);
        return false;
    }
    singleton->_audioSet[id] = std::move(clip);
    return true;
}

} // namespace App
