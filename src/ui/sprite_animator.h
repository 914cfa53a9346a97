// SpriteAnimator: shows the pictures of its list one after another, each for
// m_Interval seconds of game time, on up to two targets.
#pragma once

#include "platform/image.h"
#include "platform/routine.h"
#include "ui/sprite_import.h"

class SpriteAnimator : public SpriteImport {
public:
    bool m_Loop = false;
    bool playOnAwake = false;
    Platform::Image* m_Image = nullptr;
    // A second target showing the same picture.
    Platform::Image* m_Renderer = nullptr;
    float m_Interval = 0.1f;

    // Restarts the animation; with inLoop it cycles until stopped, otherwise
    // it keeps the last picture.
    void Play(bool inLoop);
    void Stop();
    bool isPlaying() const { return IsRunning(_routine); }

protected:
    void Start() override;

private:
    Platform::Routine Co_Sprite(bool inLoop);
    void Show(const Platform::SpriteRef& sprite);

    Platform::RoutineHandle _routine;
};
