// Tweens: move a node to a position over a time with an easing, then call a
// completion callback. Stepped in the Animation frame phase on game time (or
// real time when asked). A tween whose node is destroyed ends without its
// callback; one that is killed ends without it unless asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/geometry.h"
#include "platform/node.h"

namespace Platform {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack,
    OutBounce,
};

// The eased fraction of t in [0, 1] (t is clamped).
float Evaluate(Ease ease, float t);
// "Linear", "InQuad", ... ; false for other names.
bool ParseEase(std::string_view name, Ease& out);

struct TweenDef {
    float duration = 0.3f;
    Ease ease = Ease::Linear;
    float delay = 0;
    bool realtime = false;  // unscaled time
    std::function<void()> onComplete;
};

class Tween {
public:
    using Id = uint64_t;

    // The pivot to a world position.
    static Id MoveTo(Node* node, Vector2 worldTarget, TweenDef def);
    // The anchored position to a value.
    static Id MoveAnchoredTo(Node* node, Vector2 target, TweenDef def);
    static Id ScaleTo(Node* node, Vector2 target, TweenDef def);
    // Any value: onUpdate receives from..to eased, the last call exactly to.
    static Id Value(float from, float to, std::function<void(float)> onUpdate, TweenDef def);

    static void Kill(Id id, bool complete = false);
    static void KillAll(Node* node);
    static void KillAll();
    static bool IsActive(Id id);
    static size_t Count();

    // One step of every tween (the Animation frame phase).
    static void UpdateAll();
};

} // namespace Platform
