/*
 * Play swaps the running routine for a new Co_Sprite, which passes each picture to Show and then
 * waits m_Interval.
 */
#include "ui/sprite_animator.h"

void SpriteAnimator::Start() {
    if (playOnAwake) Play(m_Loop);
}

void SpriteAnimator::Play(bool inLoop) {
    Stop();
    _routine = StartRoutine(Co_Sprite(inLoop));
}

void SpriteAnimator::Stop() {
    if (_routine) StopRoutine(_routine);
    _routine = {};
}

Platform::Routine SpriteAnimator::Co_Sprite(bool inLoop) {
    // An empty list ends here; a looping run over it would otherwise spin in the outer loop
    // without reaching a co_await.
    if (m_Sprites.empty()) co_return;
    // A looping animation runs until its routine is stopped.
    for (;;) {
        for (size_t i = 0; i < m_Sprites.size(); ++i) {
            Show(m_Sprites[i]);
            co_await Platform::WaitForSeconds{m_Interval};
        }
        if (!inLoop) co_return;
    }
}

void SpriteAnimator::Show(const Platform::SpriteRef& sprite) {
    if (m_Image) m_Image->SetSprite(sprite);
    if (m_Renderer) m_Renderer->SetSprite(sprite);
}
