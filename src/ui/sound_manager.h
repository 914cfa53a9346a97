// The sound player of the app framework: one looping music track, short
// overlapping effects, clips loaded by id on first use, and the two mute
// switches kept in the store ("IsMuteBGM", "IsMuteSFX").
//
// Clips are the resources "sound/bgm/" + id (music) and "sound/sfx/" + id
// (effects). Every operation is static and acts on the one player that Init
// creates; before Init they do nothing. A missing clip logs "No Sound : " and
// its path and is tried again at the next request.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace App {

class SoundManager : public Platform::Behaviour {
public:
    // Clip ids the framework plays itself; the game assigns them.
    static inline std::string SFX_button;
    static inline std::string SFX_popup_open;
    static inline std::string SFX_popup_close;

    static inline SoundManager* singleton = nullptr;
    // The real-time clock reading of the last button-sound request.
    static inline float _prvBtnTm = 0;

    // Creates the node "SoundManager" (under the canvas, for the whole run)
    // with a music and an effects source, switched by the stored mutes. Once.
    static void Init();

    // Stored as 1 / 0; setting switches the source off (muted) or on (the
    // music then starts its clip again from the beginning).
    static bool IsMuteBGM();
    static void SetIsMuteBGM(bool mute);
    static bool IsMuteSFX();
    static void SetIsMuteSFX(bool mute);

    // Loops the music id from its start; nothing when that id is already set
    // (audible or not) or its clip is missing.
    static void PlayBGM(const std::string& id);
    // Switches the music on and plays its current clip.
    static void PlayBGM();
    static void StopBGM();
    // Switches the music off without storing it.
    static void SetMute();

    // The effect once, after delay seconds of game time when delay > 0. An
    // effect already waiting plays even if effects are muted meanwhile.
    static void PlayFX(const std::string& id, float delay);
    static void StopFX();
    // The button sound, at most once per real-time clock reading (two
    // handlers of one touch in the same instant give one sound).
    static void PlayFX_BTN();
    // While one lives, PlayFX_BTN stays silent: the tap already sounded on its press.
    struct ButtonSoundGiven {
        ButtonSoundGiven() { ++_btnSoundGiven; }
        ~ButtonSoundGiven() { --_btnSoundGiven; }
        ButtonSoundGiven(const ButtonSoundGiven&) = delete;
        ButtonSoundGiven& operator=(const ButtonSoundGiven&) = delete;
    };
    static inline int _btnSoundGiven = 0;

    static void SetBgmVolume(float volume);
    static void SetSfxVolume(float volume);
    static void SetBgmPitch(float pitch);

    // Loads the clip once; true when it is available.
    static bool CheckClip(const std::string& id, bool bgm);

    ~SoundManager() override;

    Platform::AudioSource* _bgm = nullptr;
    Platform::AudioSource* _fx = nullptr;
    std::map<std::string, Platform::AudioClipRef> _audioSet;
    // The music id set on _bgm; none after StopBGM and before the first PlayBGM.
    std::optional<std::string> prvPlayID;

private:
    Platform::Routine Co_DelayPlay(Platform::AudioClipRef clip, float delay);
};

} // namespace App
