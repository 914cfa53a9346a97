// The base of everything attached to a Node: widgets (Image, Text, Button, ...)
// and the game's controllers.
//
// Lifecycle, as a node sees it:
//   Awake      once, when the node is first active in the hierarchy with the
//              component on it (at once when added to an active node)
//   OnEnable   each time the component becomes enabled on an active node
//   Start      once, before the component's first Update
//   Update     each frame (frame phase Update) while enabled on an active node
//   OnDisable  each time it stops being enabled or the node goes inactive
//   OnDestroy  when the node (or the component) is destroyed: before the
//              frame in which Destroy was called is drawn
// A component that is also a RoutineOwner (see Behaviour) has its routines
// stopped when its node goes inactive; delayed calls keep running.
#pragma once

#include <memory>

#include "platform/routine.h"

namespace Platform {

class Node;
class Renderer;
struct DrawContext;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // A copy for Node::Clone, without runtime listeners; components that
    // cannot be copied return nothing and are left out of the clone.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Widgets that draw override this; called in drawing order.
    virtual void Draw(const DrawContext&) {}

    // Copies the Component-level state (enabled) into a clone.
    void CopyBaseTo(Component& clone) const { clone.enabled_ = enabled_; }

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyPending_ = false;
};

// A component that runs frame routines and delayed calls.
class Behaviour : public Component, public RoutineOwner {};

} // namespace Platform
