/*
 * Plays keyed clips on nodes. Play restarts a named state and shows its first key at once.
 * UpdateAll then steps the enabled animators, and Step advances the time, samples each property
 * through ApplyAt and asks FrameLoop for the next frame it needs. Offsets and Rebind rest on the
 * values CaptureRest took at the first Play, so capture has to come before a clip is applied.
 */
#include "platform/animator.h"

#include <algorithm>

#include "platform/canvas_group.h"
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/graphic.h"
#include "platform/logger.h"
#include "platform/node.h"

namespace Platform {
namespace {

// Never destroyed: animators held by statics are disabled during exit, in any
// order with this list.
std::vector<Animator*>& Enabled() {
    static auto* animators = new std::vector<Animator*>();
    return *animators;
}

// Value of one property at t, using only the keys that set it. Before the first such key or after
// the last, that key's value holds; with none the result is empty. With alpha 0 at 0.2 s and 1 at
// 0.6 s, t = 0.3 gives f = 0.25 and alpha 0.25. The early break needs keys sorted by time.
template <typename T, typename Get>
std::optional<T> Sample(const std::vector<AnimationKey>& keys, float t, Get get) {
    const AnimationKey* before = nullptr;
    const AnimationKey* after = nullptr;
    for (const AnimationKey& k : keys) {
        if (!get(k)) continue;
        if (k.time <= t) before = &k;
        if (k.time >= t) {
            after = &k;
            break;
        }
    }
    if (!before && !after) return std::nullopt;
    if (!before) return *get(*after);
    // Equal times return here, which also keeps the division below from dividing by zero.
    if (!after || after == before || after->time <= before->time) return *get(*before);
    const float f = (t - before->time) / (after->time - before->time);
    const T a = *get(*before);
    const T b = *get(*after);
    if constexpr (std::is_same_v<T, float>) return a + (b - a) * f;
    else if constexpr (std::is_same_v<T, Color>) return Color::Lerp(a, b, f);
    else return Vector2::Lerp(a, b, f);
}

// Seconds from t during which the clip's values stay as they are at t: up to
// the next key, when every value there is the same (values are linear
// between keys). 0 when something moves at once.
float HoldAt(const AnimationClip& clip, float t) {
    // The first key strictly later than t. Comparing the values at t and at that key is enough,
    // since no key lies between them. With alpha 1 at 0 s, 1 at 2 s and 0 at 3 s, t = 0.5 gives a
    // hold of 1.5, and t = 2 gives 0.
    const auto next = std::upper_bound(clip.keys.begin(), clip.keys.end(), t,
                                       [](float v, const AnimationKey& k) { return v < k.time; });
    if (next == clip.keys.end()) return 0;
    const float until = next->time;
    const bool still =
        Sample<Vector2>(clip.keys, t, [](const AnimationKey& k) { return k.scale; }) ==
            Sample<Vector2>(clip.keys, until, [](const AnimationKey& k) { return k.scale; }) &&
        Sample<Vector2>(clip.keys, t, [](const AnimationKey& k) { return k.offset; }) ==
            Sample<Vector2>(clip.keys, until, [](const AnimationKey& k) { return k.offset; }) &&
        Sample<float>(clip.keys, t, [](const AnimationKey& k) { return k.alpha; }) ==
            Sample<float>(clip.keys, until, [](const AnimationKey& k) { return k.alpha; }) &&
        Sample<Color>(clip.keys, t, [](const AnimationKey& k) { return k.color; }) ==
            Sample<Color>(clip.keys, until, [](const AnimationKey& k) { return k.color; });
    return still ? until - t : 0;
}

// A hold shorter than this is not worth a sleep.
constexpr float kMinHold = 0.05f;

} // namespace

// Sorts first, because Sample, HoldAt and duration() rely on the order. A clip with a known name
// replaces the old one in its place, so names stay unique.
void Animator::AddState(AnimationClip clip) {
    std::sort(clip.keys.begin(), clip.keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    for (AnimationClip& existing : states_) {
        if (existing.name == clip.name) {
            existing = std::move(clip);
            return;
        }
    }
    states_.push_back(std::move(clip));
}

bool Animator::HasState(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const auto& c) { return c.name == name; });
}

// Runs once per animator: a second Play in the middle of a clip must not take animated values for
// the rest values. Without a CanvasGroup the rest alpha is 1.
void Animator::CaptureRest() {
    if (restCaptured_ || !node()) return;
    restCaptured_ = true;
    restScale_ = node()->localScale();
    restPosition_ = node()->anchoredPosition();
    const auto* group = node()->GetComponent<CanvasGroup>();
    restAlpha_ = group ? group->alpha() : 1;
    if (const auto* graphic = node()->GetComponent<Graphic>()) restColor_ = graphic->color();
}

bool Animator::Play(const std::string& state) {
    if (!HasState(state)) {
        Debug::LogErrorf("Animator on '{}' has no state '{}'", node() ? node()->Path() : "", state);
        return false;
    }
    // Needed before ApplyAt below, which adds offsets to restPosition_.
    CaptureRest();
    current_ = state;
    time_ = 0;
    playing_ = true;
    // Lets UpdateAll tell a clip started this frame from one that was already running.
    playFrame_ = Time::frameCount();
    for (const AnimationClip& clip : states_) {
        if (clip.name == state) ApplyAt(clip, 0);
    }
    return true;
}

void Animator::Stop() { playing_ = false; }

void Animator::Rebind() {
    playing_ = false;
    time_ = 0;
    // Before the first Play no rest values exist, so the node is left as it is.
    if (!restCaptured_ || !node()) return;
    node()->SetLocalScale(restScale_);
    node()->SetAnchoredPosition(restPosition_);
    if (auto* group = node()->GetComponent<CanvasGroup>()) group->SetAlpha(restAlpha_);
    if (auto* graphic = node()->GetComponent<Graphic>(); graphic && restColor_) graphic->SetColor(*restColor_);
}

// A property that no key sets is left untouched on the node. Offsets are added to the rest
// position, not the current one, so they don't pile up from frame to frame.
void Animator::ApplyAt(const AnimationClip& clip, float t) {
    Node* n = node();
    if (!n) return;
    if (auto scale = Sample<Vector2>(clip.keys, t, [](const AnimationKey& k) { return k.scale; })) {
        n->SetLocalScale(*scale);
    }
    if (auto offset = Sample<Vector2>(clip.keys, t, [](const AnimationKey& k) { return k.offset; })) {
        n->SetAnchoredPosition(restPosition_ + *offset);
    }
    if (auto alpha = Sample<float>(clip.keys, t, [](const AnimationKey& k) { return k.alpha; })) {
        auto* group = n->GetComponent<CanvasGroup>();
        if (!group) group = n->AddComponent<CanvasGroup>();
        group->SetAlpha(*alpha);
    }
    if (auto color = Sample<Color>(clip.keys, t, [](const AnimationKey& k) { return k.color; })) {
        if (auto* graphic = n->GetComponent<Graphic>()) graphic->SetColor(*color);
    }
}

void Animator::Step(float dt) {
    if (!playing_) return;
    const AnimationClip* clip = nullptr;
    for (const AnimationClip& c : states_) {
        if (c.name == current_) clip = &c;
    }
    // The state is looked up by name on each step; playback ends if it isn't found.
    if (!clip) {
        playing_ = false;
        return;
    }
    time_ += dt;
    const float duration = clip->duration();
    float t = time_;
    // time_ keeps growing in a loop and only t is wrapped: with a duration of 0.5, time_ 1.2
    // samples at about 0.2. A looping clip of duration 0 takes the other branch and ends at once,
    // as wrapping by 0 would never finish.
    if (clip->loop && duration > 0) {
        while (t > duration) t -= duration;
    } else if (t >= duration) {
        t = duration;
        playing_ = false;
    }
    ApplyAt(*clip, t);
    // A finished clip has shown its last key and asks for no more frames.
    if (!playing_) return;
    // Holding still: the loop may sleep until the clip moves again.
    const float hold = HoldAt(*clip, t);
    if (hold > kMinHold) FrameLoop::RequestFrameAt(Time::time() + hold);
    else FrameLoop::RequestFrame();
}

void Animator::UpdateAll() {
    // Works on a copy, since a step may enable or disable animators and so change the list. One
    // enabled during the pass waits for the next.
    const std::vector<Animator*> animators = Enabled();
    const float dt = Time::deltaTime();
    // An animator that was holding still while the loop slept moves on by that time too.
    const auto idle = static_cast<float>(Time::idleTime());
    for (Animator* a : animators) {
        // An animator disabled by another's step leaves the list meanwhile.
        if (std::find(Enabled().begin(), Enabled().end(), a) == Enabled().end()) continue;
        // A clip started this frame wasn't running during the sleep, so it gets dt alone. With dt
        // 0.016 and idle 1.5, a running clip moves on by 1.516 and a new one by 0.016.
        a->Step(a->playFrame_ < Time::frameCount() ? dt + idle : dt);
    }
}

void Animator::OnEnable() { Enabled().push_back(this); }

// playing_ and time_ stay as they are, so an interrupted clip goes on from there when enabled
// again.
void Animator::OnDisable() { std::erase(Enabled(), this); }

// The copy gets the clips but not the playback or rest values; it captures its own rest at its
// first Play.
std::unique_ptr<Component> Animator::Clone() const {
    auto copy = std::make_unique<Animator>();
    CopyBaseTo(*copy);
    copy->states_ = states_;
    return copy;
}

} // namespace Platform
