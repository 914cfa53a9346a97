/*
 * Keeps a tree of nodes that own their children and components, turns changes of active state into
 * component callbacks, and computes rectangles from the parent chain on demand. AddChild,
 * SetActive and DetachFromParent reach PropagateActive through RefreshActive, and it walks down
 * the subtree; Attach and ComponentEnabledChanged make the same calls for a single component. The
 * flags awoken_ and enabledCalled_ are changed before the callback they stand for, so a callback
 * that re-enters this code does not get called twice. Destroy and RemoveComponent only mark their
 * target and queue it in Scene.
 */
#include "platform/node.h"

#include <algorithm>

#include "platform/logger.h"
#include "platform/scene.h"

namespace Platform {

// Without a node only the flag is stored; Attach reads it later to decide whether OnEnable runs.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (node_) node_->ComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyPending_ && node_ && node_->activeInHierarchy();
}

Node::Node(std::string name) : name_(std::move(name)), cell_(std::make_shared<Node*>(this)) {}

Node::~Node() {
    // The callbacks run first, while the children, the components and the shared cell are still
    // intact, so a NodeRef to this node still resolves inside OnDisable and OnDestroy.
    NotifyDestroyed();
    children_.clear();
    components_.clear();
    *cell_ = nullptr;
}

std::unique_ptr<Node> Node::Create(std::string name) { return std::make_unique<Node>(std::move(name)); }

// OnDisable and OnDestroy of this node's components; children get theirs from
// their own destructor (or from this walk when destroyed through Destroy).
void Node::NotifyDestroyed() {
    // The walk can reach a node twice, once from its parent and again from its own destructor; the
    // flag makes the second pass do nothing.
    if (destroyNotified_) return;
    destroyNotified_ = true;
    // Indexed because a callback may add a component and make the vector reallocate; the component
    // itself stays where it is on the heap.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.OnDisable();
        }
        // A component that never had Awake gets no OnDestroy either.
        if (c.awoken_) c.OnDestroy();
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->NotifyDestroyed();
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Node* Node::GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

Node* Node::AddChild(std::string name) { return AddChild(Create(std::move(name))); }

Node* Node::AddChild(std::unique_ptr<Node> child, int index) {
    if (!child) return nullptr;
    Node* raw = child.get();
    raw->parent_ = this;
    // With three children, index 1 inserts before the second, while -1 or 3 appends.
    if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
        children_.push_back(std::move(child));
    } else {
        children_.insert(children_.begin() + index, std::move(child));
    }
    // Needs parent_ set above. Under an active parent this wakes the subtree; under an inactive
    // one it puts it to sleep.
    raw->RefreshActive();
    return raw;
}

// Leaves the active state as it was, so the caller must follow with RefreshActive or AddChild.
std::unique_ptr<Node> Node::TakeChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

std::unique_ptr<Node> Node::DetachFromParent() {
    if (!parent_) return nullptr;
    std::unique_ptr<Node> self = parent_->TakeChild(this);
    // With parent_ now null the node counts as under an active parent, so one taken from an
    // inactive parent wakes here if its own flag is on.
    RefreshActive();
    return self;
}

bool Node::SetParent(Node* newParent, int index) {
    if (!parent_) {
        Debug::LogErrorf("Node '{}' has no parent: its owner moves it with AddChild", name_);
        return false;
    }
    // Moving under itself or a descendant would close a cycle: the nodes would own each other and
    // walks up parent_ would not end.
    if (!newParent || newParent == this || newParent->IsDescendantOf(this)) {
        Debug::LogErrorf("Node '{}' cannot move under '{}'", name_, newParent ? newParent->name_ : "nothing");
        return false;
    }
    // The node leaves before index is applied, so within the same parent index counts the others
    // only: moving A to 1 in A B C gives B A C.
    std::unique_ptr<Node> self = parent_->TakeChild(this);
    newParent->AddChild(std::move(self), index);
    return true;
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const int from = GetSiblingIndex();
    // This node is itself in the list, so the upper bound is at least 0 and the clamp range is
    // valid.
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    // Rotating shifts only the nodes between the two places and keeps their order. In A B C D,
    // moving 0 to 2 gives B C A D; moving 3 to 1 gives A D B C.
    if (from < to) {
        std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
    } else {
        std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
    }
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

// Names may themselves hold "/" ("OnStageReplay/2"), so a step matches a child
// whose whole name is a prefix of the rest of the path.
Node* Node::Find(std::string_view relativePath) const {
    if (relativePath.empty()) return nullptr;
    // A failed match does not end the search. With children "a" and "a/b", the path "a/b/c" first
    // looks for "b/c" under "a", then for "c" under "a/b".
    for (const auto& child : children_) {
        const std::string& n = child->name_;
        if (relativePath == n) return child.get();
        if (relativePath.size() > n.size() && relativePath.substr(0, n.size()) == n && relativePath[n.size()] == '/') {
            if (Node* found = child->Find(relativePath.substr(n.size() + 1))) return found;
        }
    }
    return nullptr;
}

Node* Node::FindDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Node* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

std::string Node::Path() const {
    if (!parent_) return {};
    std::vector<const Node*> chain;
    // Stops before the root, whose name is left out, so the result is a path that Find can take
    // from the root. The root itself gives an empty string.
    for (const Node* n = this; n->parent_; n = n->parent_) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_) {
        if (n == ancestor) return true;
    }
    return false;
}

// Built inactive, so that no component wakes before the whole copy exists.
std::unique_ptr<Node> Node::CopyInactive(std::string name) const {
    auto copy = Create(name.empty() ? std::string(name_) : std::move(name));
    copy->rect_ = rect_;
    copy->activeSelf_ = activeSelf_;
    // This also keeps the child copies asleep: AddChild below refreshes each from this false flag.
    // Attach likewise skips Awake and OnEnable.
    copy->activeInHierarchy_ = false;
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (auto cloned = c->Clone()) {
            copy->Attach(std::move(cloned));
        } else {
            Debug::LogWarningf("Node '{}': a component cannot be copied and is left out of the copy", name_);
        }
    }
    for (const auto& child : children_) {
        if (!child->destroyPending_) copy->AddChild(child->CopyInactive());
    }
    return copy;
}

std::unique_ptr<Node> Node::Copy(std::string name) const {
    auto copy = CopyInactive(std::move(name));
    // A copy without a parent counts as under an active one, so it wakes now if its own flag is
    // on.
    copy->PropagateActive(true);
    return copy;
}

Node* Node::Clone(Node* newParent, std::string name) const {
    if (!newParent) {
        Debug::LogErrorf("Node '{}': a clone needs a parent", name_);
        return nullptr;
    }
    // AddChild wakes the finished copy only if the new parent is active in the hierarchy.
    return newParent->AddChild(CopyInactive(std::move(name)));
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void Node::RefreshActive() { PropagateActive(parent_ ? parent_->activeInHierarchy_ : true); }

void Node::PropagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        // Components added while inactive still need their first Awake/OnEnable.
        if (!now) return;
    }
    activeInHierarchy_ = now;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyPending_) continue;
        if (now) {
            if (!c.awoken_) {
                c.awoken_ = true;
                c.Awake();
            }
            // Awake may have deactivated this node or already caused OnEnable, so both flags are
            // read again after it.
            if (c.enabled_ && !c.enabledCalled_ && activeInHierarchy_) {
                c.enabledCalled_ = true;
                c.OnEnable();
            }
        } else {
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
            // Runs for disabled components too, since it does not depend on enabledCalled_.
            if (auto* owner = dynamic_cast<RoutineOwner*>(&c)) owner->StopAllRoutines();
        }
    }
    // Callbacks may add or move children, which would break iteration over children_ itself. The
    // parent check below skips a child that has moved elsewhere in the meantime.
    std::vector<Node*> snapshot;
    snapshot.reserve(children_.size());
    for (const auto& child : children_) snapshot.push_back(child.get());
    for (Node* child : snapshot) {
        // Passes the current flag rather than now, because a component callback above may have
        // switched this node again.
        if (child->parent_ == this) child->PropagateActive(activeInHierarchy_);
    }
}

Component* Node::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->node_ = this;
    // Stored before Awake, so that Awake can already find the component through GetComponent. On
    // an inactive node both calls wait for PropagateActive.
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && activeInHierarchy_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            raw->OnEnable();
        }
    }
    return raw;
}

void Node::ComponentEnabledChanged(Component& c) {
    if (!activeInHierarchy_ || c.destroyPending_) return;
    if (c.enabled_) {
        // A component enabled for the first time on an active node may still lack its Awake, which
        // must come before OnEnable.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (!c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.OnEnable();
        }
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void Node::RemoveComponent(Component* component) {
    if (!component || component->node_ != this || component->destroyPending_) return;
    // The mark hides the component from GetComponent at once and keeps a second call from queuing
    // it again.
    component->destroyPending_ = true;
    Scene::QueueRemove(component);
}

void Node::Destroy(Node* node) {
    if (!node || node->destroyPending_) return;
    if (!node->parent_) {
        Debug::LogErrorf("Node '{}' has no parent; its owner destroys it", node->name_);
        return;
    }
    node->destroyPending_ = true;
    Scene::QueueDestroy(node);
}

// --- rect transform ---

void Node::StretchToParent() {
    rect_.anchorMin = {0, 0};
    rect_.anchorMax = {1, 1};
    rect_.sizeDelta = {0, 0};
    rect_.anchoredPosition = {0, 0};
}

Rect Node::ParentRect() const {
    if (parent_) return parent_->rect();
    return {0, 0, Scene::kDesignWidth, Scene::kDesignHeight};
}

// Example: a parent rectangle of 200 x 100 with its minimum at (-100, -50), anchors (0,0)-(1,1),
// sizeDelta (-20, -10) and a centred pivot. The span is 200 x 100, the size 180 x 90, the pivot
// lands at (0, 0) and localRect is (-90, -45, 180, 90).
void Node::LayoutIn(const Transform2D& parentToWorld, const Rect& parentRect, Transform2D& toWorld,
                    Rect& localRect) const {
    const Vector2 pmin = parentRect.min();
    const Vector2 psize{parentRect.width, parentRect.height};
    const Vector2 amin = pmin + psize * rect_.anchorMin;
    const Vector2 amax = pmin + psize * rect_.anchorMax;
    const Vector2 span = amax - amin;
    const Vector2 size = span + rect_.sizeDelta;
    const Vector2 pivotPos = amin + span * rect_.pivot + rect_.anchoredPosition;
    toWorld.offset = parentToWorld.Apply(pivotPos);
    // localScale goes only into the transform; localRect stays unscaled, so the scale is not
    // applied twice.
    toWorld.scale = parentToWorld.scale * rect_.localScale;
    localRect = {-rect_.pivot.x * size.x, -rect_.pivot.y * size.y, size.x, size.y};
}

Vector2 Node::size() const {
    const Rect r = rect();
    return {r.width, r.height};
}

// Must give the same size as LayoutIn. The parent's position drops out, since only the anchor span
// and sizeDelta count.
Rect Node::rect() const {
    const Rect parentRect = ParentRect();
    const Vector2 span = Vector2{parentRect.width, parentRect.height} * (rect_.anchorMax - rect_.anchorMin);
    const Vector2 size = span + rect_.sizeDelta;
    return {-rect_.pivot.x * size.x, -rect_.pivot.y * size.y, size.x, size.y};
}

// Recurses to the root on each call, so a changed ancestor shows at once without anything to
// invalidate.
Transform2D Node::LocalToWorld() const {
    Transform2D parentToWorld;
    Rect parentRect{0, 0, Scene::kDesignWidth, Scene::kDesignHeight};
    if (parent_) {
        parentToWorld = parent_->LocalToWorld();
        parentRect = parent_->rect();
    }
    Transform2D toWorld;
    Rect local;
    LayoutIn(parentToWorld, parentRect, toWorld, local);
    return toWorld;
}

Rect Node::WorldRect() const { return LocalToWorld().Apply(rect()); }

void Node::GetWorldCorners(Vector2 corners[4]) const {
    const Rect r = WorldRect();
    corners[0] = {r.x, r.y};
    corners[1] = {r.x, r.y + r.height};
    corners[2] = {r.x + r.width, r.y + r.height};
    corners[3] = {r.x + r.width, r.y};
}

Vector2 Node::position() const { return LocalToWorld().offset; }

void Node::SetPosition(Vector2 world) {
    const Vector2 current = position();
    const Transform2D parentToWorld = parent_ ? parent_->LocalToWorld() : Transform2D{};
    // Move the pivot by the world distance, expressed in the parent's units.
    const Vector2 delta = parentToWorld.Inverse(world) - parentToWorld.Inverse(current);
    rect_.anchoredPosition += delta;
}

} // namespace Platform
