// Animator: named states, each a short clip of property keys on the node
// ("PopupShow", "PopupHide", "BottomBounce"). A clip animates, between its
// keys linearly, the node's scale, its group alpha (CanvasGroup, added when
// needed), an offset from its anchored position at rest, and its Graphic's
// colour. A clip holds its last key when it ends, or loops.
//
// Animators step in the Animation frame phase on game time, only while
// enabled on an active node.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"

namespace Platform {

struct AnimationKey {
    float time = 0;
    std::optional<Vector2> scale;
    std::optional<float> alpha;
    std::optional<Vector2> offset;
    std::optional<Color> color;
};

struct AnimationClip {
    std::string name;
    bool loop = false;
    std::vector<AnimationKey> keys;  // sorted by time
    float duration() const { return keys.empty() ? 0 : keys.back().time; }
};

class Animator : public Component {
public:
    void AddState(AnimationClip clip);
    bool HasState(const std::string& name) const;
    const std::vector<AnimationClip>& states() const { return states_; }

    // Starts the state from its beginning; an unknown state logs an error
    // naming the node and the state, and changes nothing.
    bool Play(const std::string& state);
    // Holds the current values.
    void Stop();
    // Stops and puts the node back to its values at rest.
    void Rebind();

    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    bool isPlaying() const { return playing_; }

    // Steps every animator once (the Animation frame phase).
    static void UpdateAll();
    void Step(float dt);

    std::unique_ptr<Component> Clone() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CaptureRest();
    void ApplyAt(const AnimationClip& clip, float t);

    std::vector<AnimationClip> states_;
    std::string current_;
    int64_t playFrame_ = 0;  // the frame Play was called in
    float time_ = 0;
    bool playing_ = false;
    bool restCaptured_ = false;
    Vector2 restScale_{1, 1};
    Vector2 restPosition_;
    float restAlpha_ = 1;
    std::optional<Color> restColor_;
};

} // namespace Platform
