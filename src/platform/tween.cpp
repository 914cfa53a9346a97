/*
 * Keeps one process-wide list of running tweens and advances it once per frame. The starting
 * functions fill a Running record and pass it to Add, which numbers it. UpdateAll steps the live
 * records, and Step turns elapsed time into an eased fraction and writes the result to the node or
 * to onUpdate. A tween that finishes, loses its node or is killed by id or node is only marked
 * done; UpdateAll erases such records after its loop and then runs the completion callbacks.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/frame_loop.h"

namespace Platform {
namespace {

enum class Target { WorldPosition, AnchoredPosition, Scale, Value };

struct Running {
    Tween::Id id;
    Target target;
    NodeRef node;
    bool hasNode;
    Vector2 from, to;
    bool started = false;
    float fromValue = 0, toValue = 0;
    std::function<void(float)> onUpdate;
    TweenDef def;
    double elapsed = 0;
    bool done = false;
};

struct TweenState {
    // A deque: callbacks may add tweens while one is being stepped.
    std::deque<Running> running;
    // Raised before use, so the first id is 1 and 0 stays free to mean that no tween was started.
    Tween::Id lastId = 0;
};

TweenState& State() {
    static TweenState state;
    return state;
}

Vector2 Current(const Running& t, Node* node) {
    switch (t.target) {
    case Target::WorldPosition: return node->position();
    case Target::AnchoredPosition: return node->anchoredPosition();
    case Target::Scale: return node->localScale();
    case Target::Value: return {};
    }
    return {};
}

void Set(const Running& t, Node* node, Vector2 v) {
    switch (t.target) {
    case Target::WorldPosition: node->SetPosition(v); break;
    case Target::AnchoredPosition: node->SetAnchoredPosition(v); break;
    case Target::Scale: node->SetLocalScale(v); break;
    case Target::Value: break;
    }
}

Tween::Id Add(Running t) {
    t.id = ++State().lastId;
    State().running.push_back(std::move(t));
    return State().lastId;
}

// A null node starts nothing and gives id 0, for which Kill and IsActive find no tween.
Tween::Id AddNodeTween(Target target, Node* node, Vector2 to, TweenDef def) {
    if (!node) return 0;
    Running t{};
    t.target = target;
    t.node = node->ref();
    t.hasNode = true;
    t.to = to;
    t.def = std::move(def);
    return Add(std::move(t));
}

// Steps one tween; true when it has finished (callback due).
bool Step(Running& t, float dt) {
    Node* node = t.hasNode ? t.node.get() : nullptr;
    if (t.hasNode && !node) {
        t.done = true;
        return false;
    }
    t.elapsed += dt;
    const double active = t.elapsed - t.def.delay;
    if (active < 0) return false;
    if (!t.started) {
        // The start value is read when the tween begins moving, after its delay.
        t.started = true;
        if (node) t.from = Current(t, node);
    }
    // Frame times add up with rounding; the frame that reaches the duration ends it.
    const double exact = t.def.duration > 0 ? active / t.def.duration : 1.0;
    // The tolerance is relative: a 0.3 second tween may end up to 3 microseconds early. With a
    // zero or negative duration exact is 1.0, so the tween finishes on its first step after the
    // delay.
    const float fraction = exact >= 1 - 1e-5 ? 1.f : static_cast<float>(exact);
    const float e = fraction >= 1 ? 1.f : Evaluate(t.def.ease, fraction);
    if (t.target == Target::Value) {
        if (t.onUpdate) t.onUpdate(fraction >= 1 ? t.toValue : t.fromValue + (t.toValue - t.fromValue) * e);
    } else {
        Set(t, node, fraction >= 1 ? t.to : Vector2::Lerp(t.from, t.to, e));
    }
    if (fraction >= 1) {
        t.done = true;
        return true;
    }
    return false;
}

} // namespace

// The input is clamped but the result is not: the Back curves leave the range 0 to 1. OutBack at
// 0.5 gives 1 - 0.3377 + 0.4254 = 1.0877, so a value tween from 0 to 100 is at about 108.8 halfway
// through.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    // Four parabolas that meet at height 1: n1 is d1 squared, so the first reaches 7.5625 * (1 /
    // 2.75)^2 = 1 where t is 1 / d1. The later ones are shifted to dip to 0.75, 0.9375 and
    // 0.984375 before rising to 1 again.
    case Ease::OutBounce: {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (t < 1 / d1) return n1 * t * t;
        if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
        if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
        t -= 2.625f / d1;
        return n1 * t * t + 0.984375f;
    }
    }
    return t;
}

// Matches the exact spelling, case included, and leaves out untouched on failure, so a caller's
// default survives. A new Ease needs a row here as well as a case in Evaluate.
bool ParseEase(std::string_view name, Ease& out) {
    static const std::pair<std::string_view, Ease> kNames[] = {
        {"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack},
        {"OutBounce", Ease::OutBounce},
    };
    for (const auto& [n, e] : kNames) {
        if (name == n) {
            out = e;
            return true;
        }
    }
    return false;
}

Tween::Id Tween::MoveTo(Node* node, Vector2 worldTarget, TweenDef def) {
    return AddNodeTween(Target::WorldPosition, node, worldTarget, std::move(def));
}

Tween::Id Tween::MoveAnchoredTo(Node* node, Vector2 target, TweenDef def) {
    return AddNodeTween(Target::AnchoredPosition, node, target, std::move(def));
}

Tween::Id Tween::ScaleTo(Node* node, Vector2 target, TweenDef def) {
    return AddNodeTween(Target::Scale, node, target, std::move(def));
}

Tween::Id Tween::Value(float from, float to, std::function<void(float)> onUpdate, TweenDef def) {
    Running t{};
    t.target = Target::Value;
    t.hasNode = false;
    t.fromValue = from;
    t.toValue = to;
    t.onUpdate = std::move(onUpdate);
    t.def = std::move(def);
    return Add(std::move(t));
}

// Marks the tween done and leaves the erasing to UpdateAll. With complete, the end value is
// applied even if the delay has not passed, and onComplete runs inside this call. done is set
// first, so a callback that kills the same id again finds nothing to do.
void Tween::Kill(Id id, bool complete) {
    for (Running& t : State().running) {
        if (t.id != id || t.done) continue;
        t.done = true;
        if (complete) {
            if (Node* node = t.node.get(); node && t.target != Target::Value) Set(t, node, t.to);
            if (t.target == Target::Value && t.onUpdate) t.onUpdate(t.toValue);
            if (t.def.onComplete) {
                // Copied so the function stays alive if the callback removes the record it came
                // from.
                auto callback = t.def.onComplete;
                callback();
            }
        }
        return;
    }
}

void Tween::KillAll(Node* node) {
    for (Running& t : State().running) {
        if (t.hasNode && t.node.get() == node) t.done = true;
    }
}

void Tween::KillAll() { State().running.clear(); }

bool Tween::IsActive(Id id) {
    for (const Running& t : State().running) {
        if (t.id == id) return !t.done;
    }
    return false;
}

size_t Tween::Count() {
    size_t n = 0;
    for (const Running& t : State().running) n += t.done ? 0 : 1;
    return n;
}

// onUpdate runs inside the loop, but onComplete waits until the done records are erased, so a
// completion callback finds its own tween inactive. With three tweens at the start, one added by
// onUpdate gets index 3 and is not reached this time.
void Tween::UpdateAll() {
    TweenState& state = State();
    // Callbacks may start tweens; those begin stepping next frame.
    const size_t count = state.running.size();
    std::vector<std::function<void()>> finished;
    for (size_t i = 0; i < count; ++i) {
        Running& t = state.running[i];
        if (t.done) continue;
        const float dt = t.def.realtime ? Time::unscaledDeltaTime() : Time::deltaTime();
        if (Step(t, dt) && t.def.onComplete) finished.push_back(t.def.onComplete);
    }
    std::erase_if(state.running, [](const Running& t) { return t.done; });
    for (auto& callback : finished) callback();
    // Checked after the callbacks, so a tween that one of them started also gets its next frame.
    if (!state.running.empty()) FrameLoop::RequestFrame();
}

} // namespace Platform
