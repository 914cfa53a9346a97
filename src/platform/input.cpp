/*
 * Collects pointer, scroll, key and text events in a queue and works through them in order when
 * DispatchQueued is called. Pointer events are hit-tested against the scene and sent to the
 * nearest handlers up the tree, with a PointerState per pointer id to tell clicks from drags; keys
 * and text are kept for the game to poll. BeginFrame has to run before the frame's DispatchQueued,
 * as it clears the presses and text that the dispatch gathers. The state is one shared object
 * without a lock, so calls belong on one thread.
 */
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "platform/canvas_group.h"
#include "platform/graphic.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace Platform {
namespace {

// One record for the four kinds; a kind fills only its own fields and the rest keep their
// defaults.
struct QueuedEvent {
    enum Kind { Pointer, Scroll, Key, Text };
    explicit QueuedEvent(Kind k) : kind(k) {}
    Kind kind;
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vector2 position;
    float amount = 0;
    KeyCode key = KeyCode::None;
    bool down = false;
    std::string text;
};

// A handler component, held across frames through its node's NodeRef.
template <typename Handler>
struct HeldHandler {
    NodeRef node;
    Component* component = nullptr;
    Handler* handler = nullptr;

    Handler* get() const {
        Node* n = node.get();
        if (!n || !component) return nullptr;
        // The stored pointer is only compared until it is found among the node's components, so a
        // component removed since the press is never called. A disabled one gives null too.
        for (const auto& c : n->components()) {
            if (c.get() == component) return component->isActiveAndEnabled() ? handler : nullptr;
        }
        return nullptr;
    }
    Node* owner() const { return node.get(); }
    // Tells only that a handler was found at the press; whether it can still be called is for
    // get() to say.
    explicit operator bool() const { return component != nullptr; }
};

struct PointerState {
    bool down = false;
    Vector2 pressPosition;
    Vector2 lastPosition;
    HeldHandler<PointerHandler> pressed;
    HeldHandler<DragHandler> drag;
    // Whether the pointer was over the pressed node at the last check, so enter and exit are sent
    // only on a change.
    bool inside = false;
    // True while the last exit has not been followed by an enter; it keeps the release from
    // sending a second exit.
    bool exitSent = false;
    bool dragging = false;
};

struct InputState {
    std::vector<QueuedEvent> queue;
    std::map<int, PointerState> pointers;
    std::set<KeyCode> held;
    std::set<KeyCode> downThisFrame;
    std::string text;
    Vector2 lastPointer;
};

InputState& State() {
    static InputState state;
    return state;
}

void HitWalk(const Node& node, const Transform2D& parentToWorld, const Rect& parentRect, Vector2 p,
             const Rect* clip, const Node*& hit) {
    if (!node.activeSelf() || node.destroyPending()) return;
    // A group that does not block raycasts takes its whole subtree out of the hit test.
    if (const auto* group = node.GetComponent<CanvasGroup>(); group && group->enabled() && !group->blocksRaycasts()) {
        return;
    }
    Transform2D toWorld;
    Rect local;
    node.LayoutIn(parentToWorld, parentRect, toWorld, local);
    const Rect world = toWorld.Apply(local);
    // A point outside the clip rules out this node's own graphics only; the walk still goes on to
    // the children.
    if (!clip || clip->Contains(p)) {
        for (const auto& c : node.components()) {
            const auto* graphic = dynamic_cast<const Graphic*>(c.get());
            if (graphic && graphic->enabled() && graphic->raycastTarget() && world.Contains(p)) {
                // Later hits overwrite earlier ones: a child wins over its parent, and a later
                // sibling over an earlier one.
                hit = &node;
                break;
            }
        }
    }
    Rect maskRect;
    const Rect* childClip = clip;
    if (const auto* mask = node.GetComponent<RectMask>(); mask && mask->enabled()) {
        // The mask limits the children, not the node's own graphic. Nested masks narrow each
        // other, so a child must lie inside all of them.
        maskRect = clip ? world.Intersect(*clip) : world;
        childClip = &maskRect;
    }
    for (const auto& child : node.children()) HitWalk(*child, toWorld, local, p, childClip, hit);
}

template <typename Handler>
HeldHandler<Handler> FindHandler(Node* from) {
    // Starts at the hit node itself and climbs, so a press on a label can reach the button around
    // it. Disabled handlers are passed over.
    for (Node* n = from; n; n = n->parent()) {
        for (const auto& c : n->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<Handler*>(c.get())) return {n->ref(), c.get(), h};
        }
    }
    return {};
}

bool IsOver(Vector2 p, const Node* owner) {
    if (!owner) return false;
    const Node* hit = Input::HitTest(p);
    // Another node lying on top of the owner takes the hit, so the pointer does not count as over
    // the owner there.
    return hit && (hit == owner || hit->IsDescendantOf(owner));
}

void DispatchPointer(const QueuedEvent& e) {
    InputState& state = State();
    // Creates the entry if the id is new, so a move without a press leaves one whose down is
    // false.
    PointerState& ptr = state.pointers[e.pointerId];
    PointerEvent ev;
    ev.phase = e.phase;
    ev.pointerId = e.pointerId;
    ev.position = e.position;
    ev.pressPosition = ptr.pressPosition;
    // Measured from the previous event of a pressed pointer; zero for one that is not pressed.
    ev.delta = ptr.down ? e.position - ptr.lastPosition : Vector2{};
    state.lastPointer = e.position;

    switch (e.phase) {
    case PointerPhase::Down: {
        if (ptr.down) return;  // a second down without an up: ignore
        ptr = PointerState{};
        ptr.down = true;
        ptr.pressPosition = ptr.lastPosition = e.position;
        // The event was filled from the state before this press, so its press position is set
        // again.
        ev.pressPosition = e.position;
        Node* hit = Input::HitTest(e.position);
        ptr.pressed = FindHandler<PointerHandler>(hit);
        // Looked up apart from the press handler: a button inside a scrolling list gets the press
        // while the list gets the drag.
        ptr.drag = FindHandler<DragHandler>(hit);
        ptr.inside = true;
        if (PointerHandler* h = ptr.pressed.get()) h->OnPointerDown(ev);
        return;
    }
    case PointerPhase::Move: {
        if (!ptr.down) return;
        const Vector2 moved = e.position - ptr.pressPosition;
        // Squared lengths are compared, which spares a square root. The distance counts from the
        // press, not from the last move, so slow movement adds up to a drag.
        if (!ptr.dragging && ptr.drag && (moved.x * moved.x + moved.y * moved.y) > Input::kDragThreshold * Input::kDragThreshold) {
            ptr.dragging = true;
            // The pressed handler loses the pointer as the drag begins; from here on the release
            // cannot click it.
            if (PointerHandler* h = ptr.pressed.get(); h && ptr.inside && !ptr.exitSent) {
                ptr.exitSent = true;
                h->OnPointerExit(ev);
            }
            ptr.inside = false;
            if (DragHandler* d = ptr.drag.get()) d->OnBeginDrag(ev);
        }
        // The move that starts the drag also arrives here, so OnBeginDrag is followed by OnDrag
        // for the same event.
        if (ptr.dragging) {
            if (DragHandler* d = ptr.drag.get()) d->OnDrag(ev);
        } else if (PointerHandler* h = ptr.pressed.get()) {
            const bool over = IsOver(e.position, ptr.pressed.owner());
            if (over != ptr.inside) {
                ptr.inside = over;
                if (over) {
                    ptr.exitSent = false;
                    h->OnPointerEnter(ev);
                } else {
                    ptr.exitSent = true;
                    h->OnPointerExit(ev);
                }
            }
        }
        ptr.lastPosition = e.position;
        return;
    }
    case PointerPhase::Up:
    case PointerPhase::Cancel: {
        if (!ptr.down) return;
        if (ptr.dragging) {
            if (DragHandler* d = ptr.drag.get()) d->OnEndDrag(ev);
        }
        if (PointerHandler* h = ptr.pressed.get()) {
            // Decided before OnPointerUp, since that handler may change the tree and with it the
            // hit test. A cancel or a finished drag never clicks.
            const bool over = !ptr.dragging && e.phase == PointerPhase::Up && IsOver(e.position, ptr.pressed.owner());
            h->OnPointerUp(ev);
            if (over) {
                // Asked for again because OnPointerUp may have removed or disabled the component.
                // A plain tap gives down, up, click; a cancelled one gives down, up, exit.
                if (PointerHandler* still = ptr.pressed.get()) still->OnPointerClick(ev);
            } else if (!ptr.exitSent) {
                if (PointerHandler* still = ptr.pressed.get()) still->OnPointerExit(ev);
            }
        }
        state.pointers.erase(e.pointerId);
        return;
    }
    }
}

void DispatchScroll(const QueuedEvent& e) {
    if (DragHandler* d = FindHandler<DragHandler>(Input::HitTest(e.position)).get()) d->OnScroll(e.amount);
}

} // namespace

bool Input::GetKeyDown(KeyCode key) { return State().downThisFrame.count(key) > 0; }
// The second test covers a key pressed and released within one dispatch: it is no longer held but
// still counts for this frame.
bool Input::GetKey(KeyCode key) { return State().held.count(key) > 0 || GetKeyDown(key); }
// Uses the press up: later GetKeyDown calls in the frame answer false, while GetKey stays true as
// long as the key is held.
bool Input::TakeKeyDown(KeyCode key) { return State().downThisFrame.erase(key) > 0; }

bool Input::BackKeyDown() { return GetKeyDown(KeyCode::Back) || GetKeyDown(KeyCode::Escape); }
const std::string& Input::inputString() { return State().text; }

bool Input::pointerDown() {
    for (const auto& [id, p] : State().pointers) {
        // An entry alone is not enough, as a mere move creates one too.
        if (p.down) return true;
    }
    return false;
}

Vector2 Input::pointerPosition() { return State().lastPointer; }

void Input::QueuePointer(PointerPhase phase, int pointerId, Vector2 world) {
    QueuedEvent e(QueuedEvent::Pointer);
    e.phase = phase;
    e.pointerId = pointerId;
    e.position = world;
    State().queue.push_back(std::move(e));
}

void Input::QueueScroll(Vector2 world, float amount) {
    QueuedEvent e(QueuedEvent::Scroll);
    e.position = world;
    e.amount = amount;
    State().queue.push_back(std::move(e));
}

void Input::QueueKey(KeyCode key, bool down) {
    QueuedEvent e(QueuedEvent::Key);
    e.key = key;
    e.down = down;
    State().queue.push_back(std::move(e));
}

void Input::QueueText(std::string_view utf8) {
    QueuedEvent e(QueuedEvent::Text);
    e.text = std::string(utf8);
    State().queue.push_back(std::move(e));
}

void Input::BeginFrame() {
    // Only what belongs to one frame is cleared; held keys stay until their release arrives.
    State().downThisFrame.clear();
    State().text.clear();
}

size_t Input::DispatchQueued() {
    InputState& state = State();
    // Taken out first, because a handler may queue input while the loop runs; such events wait for
    // the next dispatch.
    std::vector<QueuedEvent> events = std::move(state.queue);
    state.queue.clear();
    for (const QueuedEvent& e : events) {
        switch (e.kind) {
        case QueuedEvent::Pointer: DispatchPointer(e); break;
        case QueuedEvent::Scroll: DispatchScroll(e); break;
        case QueuedEvent::Key:
            if (e.down) {
                // Repeated downs of a held key are not new presses: down, down, up gives one
                // press.
                if (!state.held.count(e.key)) state.downThisFrame.insert(e.key);
                state.held.insert(e.key);
            } else {
                state.held.erase(e.key);
            }
            break;
        case QueuedEvent::Text: state.text += e.text; break;
        }
    }
    return events.size();
}

Node* Input::HitTest(Vector2 world) {
    TreeWalk walk;
    const Node* hit = nullptr;
    // Starts with the whole design area as parent and no clip; the result stays null when nothing
    // is hit.
    HitWalk(Scene::Root(), Transform2D{}, Rect{0, 0, Scene::kDesignWidth, Scene::kDesignHeight}, world, nullptr, hit);
    return const_cast<Node*>(hit);
}

KeyCode Input::ParseKeyName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
        // Relies on the letters having consecutive codes from A on: "C" becomes 'c', which is A +
        // 2.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (lower[0] - 'a'));
    }
    static const std::pair<const char*, KeyCode> kNames[] = {
        {"back", KeyCode::Back}, {"escape", KeyCode::Escape}, {"backspace", KeyCode::Backspace},
        {"return", KeyCode::Return}, {"tab", KeyCode::Tab}, {"space", KeyCode::Space},
        {"left", KeyCode::Left}, {"right", KeyCode::Right}, {"up", KeyCode::Up}, {"down", KeyCode::Down},
        {"shift", KeyCode::Shift}, {"alt", KeyCode::Alt}, {"f1", KeyCode::F1}, {"f2", KeyCode::F2}, {"f3", KeyCode::F3}, {"f11", KeyCode::F11},
        {"question", KeyCode::Question}, {"?", KeyCode::Question},
    };
    for (const auto& [n, key] : kNames) {
        if (lower == n) return key;
    }
    return KeyCode::None;
}

// The last pointer position is kept. Pressed handlers get no exit or cancel, as their pointer
// states are simply dropped.
void Input::Reset() {
    InputState& state = State();
    state.queue.clear();
    state.pointers.clear();
    state.held.clear();
    state.downThisFrame.clear();
    state.text.clear();
}

} // namespace Platform
