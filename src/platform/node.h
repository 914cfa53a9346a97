// Node: one screen object of the retained scene tree.
//
// A node has a name, an active flag, a parent, ordered children (drawing
// order: later siblings draw on top), a rect transform and components. Node is
// only tree, transform and lifecycle; everything it shows or does is a
// Component (image.h, text.h, button.h, ...).
//
// Rect transform (y up, design units): the anchors are fractions of the
// parent's rectangle; the pivot is a fraction of the node's own rectangle;
// anchoredPosition places the pivot relative to the anchor reference point
// (the anchors' rectangle at the pivot fraction); sizeDelta is the size minus
// the anchors' span. localScale scales the node and its children about the pivot.
//
// Ownership: a parent owns its children. Destroy() is deferred until the
// frame's updates, routines and animations are done (Scene::FlushDestroyed,
// before drawing), so node and component pointers taken during those stay
// valid; NodeRef tells whether a node still exists across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"

namespace Platform {

class Node;

// A weak reference to a node: empty once the node is destroyed.
class NodeRef {
public:
    NodeRef() = default;
    Node* get() const { return cell_ ? *cell_ : nullptr; }
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class Node;
    explicit NodeRef(std::shared_ptr<Node*> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<Node*> cell_;
};

struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 localScale{1, 1};
};

class Node {
public:
    explicit Node(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A node with no parent (a prefab, a test tree); the caller owns it.
    static std::unique_ptr<Node> Create(std::string name);

    // --- name and tree ---
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    Node* parent() const { return parent_; }
    Node* root();
    size_t childCount() const { return children_.size(); }
    Node* GetChild(size_t index) const;
    // Children in drawing order; valid until the tree changes.
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    Node* AddChild(std::string name);
    Node* AddChild(std::unique_ptr<Node> child, int index = -1);
    // Moves this node under newParent (at index, or last); a node cannot move
    // under itself or its descendants (logged, nothing changes).
    bool SetParent(Node* newParent, int index = -1);

    // Takes this node out of its parent; the caller then owns it.
    std::unique_ptr<Node> DetachFromParent();

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // "a/b/c" below this node, by child names; nothing when a step is missing.
    Node* Find(std::string_view relativePath) const;
    // The first descendant (pre-order, this node excluded) with that name.
    Node* FindDescendant(std::string_view name) const;
    // Names from the top-most ancestor's child down to this node, joined by "/".
    std::string Path() const;
    bool IsDescendantOf(const Node* ancestor) const;

    // A deep copy under newParent (components that can be copied, see
    // Component::Clone); the copy is added last.
    Node* Clone(Node* newParent, std::string name = {}) const;
    // A deep copy with no parent, owned by the caller.
    std::unique_ptr<Node> Copy(std::string name = {}) const;

    // --- active ---
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // --- rect transform ---
    const RectTransform& rectTransform() const { return rect_; }
    void SetRectTransform(const RectTransform& rect) { rect_ = rect; }
    Vector2 anchorMin() const { return rect_.anchorMin; }
    Vector2 anchorMax() const { return rect_.anchorMax; }
    Vector2 pivot() const { return rect_.pivot; }
    Vector2 anchoredPosition() const { return rect_.anchoredPosition; }
    Vector2 sizeDelta() const { return rect_.sizeDelta; }
    Vector2 localScale() const { return rect_.localScale; }
    void SetAnchorMin(Vector2 v) { rect_.anchorMin = v; }
    void SetAnchorMax(Vector2 v) { rect_.anchorMax = v; }
    void SetAnchors(Vector2 min, Vector2 max) { rect_.anchorMin = min; rect_.anchorMax = max; }
    void SetPivot(Vector2 v) { rect_.pivot = v; }
    void SetAnchoredPosition(Vector2 v) { rect_.anchoredPosition = v; }
    void SetSizeDelta(Vector2 v) { rect_.sizeDelta = v; }
    void SetLocalScale(Vector2 v) { rect_.localScale = v; }
    // Anchors (0,0)-(1,1), no size delta, centred: the node fills its parent.
    void StretchToParent();

    // The node's rectangle in its own space (pivot at the origin).
    Rect rect() const;
    Vector2 size() const;
    // Local space to world space.
    Transform2D LocalToWorld() const;
    Rect WorldRect() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space.
    void GetWorldCorners(Vector2 corners[4]) const;
    // The pivot in world space; SetPosition moves the node so that it lands there.
    Vector2 position() const;
    void SetPosition(Vector2 world);
    // Where this node lands inside a parent placed at parentToWorld with the
    // local rectangle parentRect: its local-to-world transform and its own
    // local rectangle. (The tree walks use this to place children in one pass.)
    void LayoutIn(const Transform2D& parentToWorld, const Rect& parentRect, Transform2D& toWorld,
                  Rect& localRect) const;

    // --- components ---
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyPending_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // This node first, then its descendants in pre-order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_) {
            if (T* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Deferred like Destroy: OnDisable/OnDestroy run when the scene flushes.
    void RemoveComponent(Component* component);

    // --- lifecycle ---
    // Deferred (see above); the node stays in the tree until then, undrawn.
    // A node without a parent belongs to its creator and is not destroyed here.
    static void Destroy(Node* node);
    bool destroyPending() const { return destroyPending_; }
    NodeRef ref() const { return NodeRef(cell_); }

private:
    friend class Scene;
    friend class Component;

    Component* Attach(std::unique_ptr<Component> component);
    void RefreshActive();
    void PropagateActive(bool parentActive);
    void ComponentEnabledChanged(Component& component);
    void NotifyDestroyed();
    std::unique_ptr<Node> CopyInactive(std::string name = {}) const;
    std::unique_ptr<Node> TakeChild(Node* child);
    Rect ParentRect() const;

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool destroyNotified_ = false;
    std::shared_ptr<Node*> cell_;
};

} // namespace Platform
