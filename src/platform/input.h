// Input: pointer events dispatched to the scene, and the keyboard state of the
// current frame.
//
// Pointer rules (one pointer per id: mouse 0, touches 1...):
//   - a pointer goes to the top-most raycast target under it (see Graphic),
//     within the masks above it; an inactive node, or a group that does not
//     block raycasts, is never hit. The event is handled by the nearest
//     PointerHandler at or above the hit node, so a full-screen panel over a
//     button (a modal blocker) gets the event and the button nothing;
//   - down: OnPointerDown of that handler, which is then "pressed";
//   - moving off the pressed handler's node sends OnPointerExit, back on
//     OnPointerEnter;
//   - up: OnPointerUp of the pressed handler; then OnPointerClick when the
//     pointer is still over it, else OnPointerExit if none was sent yet;
//   - moving a pointer more than kDragThreshold while pressed, with a
//     DragHandler at or above the hit node, starts a drag: the pressed handler
//     gets OnPointerExit (no click follows) and the drag handler the moves.
// Backends queue events; the Input frame phase dispatches them in order.
#pragma once

#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace Platform {

class Node;

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vector2 position;        // world units
    Vector2 pressPosition;   // where the pointer went down
    Vector2 delta;           // since the previous event of this pointer
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    // Mouse wheel over the node; positive is away from the user (scroll up).
    virtual void OnScroll(float) {}
};

enum class KeyCode {
    None, Back, Escape, Backspace, Return, Tab, Space, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Shift, Alt, F1, F2, F3, F11, Question,
};

class Input {
public:
    static constexpr float kDragThreshold = 10;  // world units

    // --- what game code reads (valid during the frame) ---
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    // The device back key: Back, or Escape on a keyboard.
    static bool BackKeyDown();
    // Down this frame and not yet taken by another handler; taking it hides it
    // from later handlers of the same frame (a Return that closed a popup must
    // not also start the play under it).
    static bool TakeKeyDown(KeyCode key);
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    // Whether a pointer is down, and where the first one is (world units).
    static bool pointerDown();
    static Vector2 pointerPosition();

    // --- backends and the driver ---
    static void QueuePointer(PointerPhase phase, int pointerId, Vector2 world);
    static void QueueScroll(Vector2 world, float amount);
    static void QueueKey(KeyCode key, bool down);
    static void QueueText(std::string_view utf8);
    static void BeginFrame();      // clears this frame's key-downs and text
    static size_t DispatchQueued();  // sends queued events to the scene, in order; how many

    // The node the pointer would hit at a world position (nothing when none).
    static Node* HitTest(Vector2 world);
    // "a" -> A, "back" -> Back, "escape", "backspace", "return", "tab", "space",
    // the arrows, "shift", "alt", "f1" to "f3", "f11", "question" (or "?").
    static KeyCode ParseKeyName(std::string_view name);

    // Forgets pressed pointers, keys and queued events (tests, scene changes).
    static void Reset();
};

} // namespace Platform
