/*
 * Moves a ring among the pressable buttons below a scope node with Tab and presses one of them
 * with Return. Scope, ringed button and ring live in one shared state, which Move fills and Clear
 * empties. Handle first drops a focus that belongs to another scope or to a button no longer
 * pressable, and only then reads the keys.
 */
#include "ui/keyboard_focus.h"

#include <algorithm>
#include <string>

#include "platform/advertising.h"
#include "platform/button.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/node.h"

namespace {

using Platform::Input;
using Platform::KeyCode;
using Platform::Node;
using Platform::NodeRef;

constexpr float kRingOutset = 8;   // world units outside the button
constexpr float kRingWidth = 5;
constexpr Platform::Color kRingColor{1.0f, 0.62f, 0.05f, 1};

struct FocusState {
    NodeRef scope;
    NodeRef focused;
    NodeRef ring;
};

FocusState& State() {
    static FocusState state;
    return state;
}

// Depth first, parent before children, so the tree order is the Tab order. An inactive or dying
// node hides its whole subtree; a button that is merely disabled is left out but its children are
// still visited.
void Collect(const Node& node, std::vector<Platform::Button*>& out) {
    if (!node.activeInHierarchy() || node.destroyPending()) return;
    if (auto* button = node.GetComponent<Platform::Button>(); button && button->enabled() && button->interactable()) {
        out.push_back(button);
    }
    for (const auto& child : node.children()) Collect(*child, out);
}

void DropRing() {
    if (Node* ring = State().ring.get()) Node::Destroy(ring);
    State().ring = {};
}

// Four strips around the button, drawn above its own parts; they take no pointer.
void PutRingOn(Node& button) {
    DropRing();
    Node* ring = button.AddChild("FocusRing");
    ring->StretchToParent();
    // 16 units larger than the button on both axes, 8 on each side.
    ring->SetSizeDelta({2 * kRingOutset, 2 * kRingOutset});
    struct Strip {
        Platform::Vector2 min, max, size;
    };
    const Strip strips[] = {
        {{0, 1}, {1, 1}, {0, kRingWidth}}, {{0, 0}, {1, 0}, {0, kRingWidth}},
        {{0, 0}, {0, 1}, {kRingWidth, 0}}, {{1, 0}, {1, 1}, {kRingWidth, 0}},
    };
    for (const Strip& s : strips) {
        Node* strip = ring->AddChild("Edge");
        strip->SetAnchors(s.min, s.max);
        // On the axis where both anchors meet, the pivot sits on that edge, so the strip grows
        // inward: the top one covers the ring's upper 5 units and leaves 3 free above the button.
        strip->SetPivot({s.min.x == s.max.x ? s.min.x : 0.5f, s.min.y == s.max.y ? s.min.y : 0.5f});
        strip->SetSizeDelta(s.size);
        Platform::ImageDef def;
        def.color = kRingColor;
        def.raycastTarget = false;
        strip->AddComponent<Platform::Image>(def);
    }
    State().ring = ring->ref();
}

} // namespace

std::vector<Platform::Button*> KeyboardFocus::FocusableButtons(const Node& scope) {
    std::vector<Platform::Button*> buttons;
    Collect(scope, buttons);
    return buttons;
}

Platform::Button* KeyboardFocus::Focused() {
    Node* node = State().focused.get();
    return node ? node->GetComponent<Platform::Button>() : nullptr;
}

void KeyboardFocus::Clear() {
    DropRing();
    State().focused = {};
    State().scope = {};
}

void KeyboardFocus::Move(Node& scope, int step) {
    const std::vector<Platform::Button*> buttons = FocusableButtons(scope);
    if (buttons.empty()) {
        Clear();
        return;
    }
    const auto count = static_cast<int>(buttons.size());
    const auto at = std::find(buttons.begin(), buttons.end(), Focused());
    // With nothing ringed, a forward step starts at the first button and a backward step at the
    // last.
    int next = 0;
    if (at != buttons.end()) {
        // The remainder of a negative number is negative in C++, hence the added count: of 4
        // buttons, step -1 from index 0 gives -1, then 3.
        next = ((static_cast<int>(at - buttons.begin()) + step) % count + count) % count;
    } else if (step < 0) {
        next = count - 1;
    }
    Node* target = buttons[static_cast<size_t>(next)]->node();
    State().scope = scope.ref();
    State().focused = target->ref();
    PutRingOn(*target);
}

bool KeyboardFocus::TakeHelpKey() {
    if (Platform::Advertising::Current().FullScreenShown()) return false;
    // Both keys are taken before the test, since || would leave the second one untaken.
    const bool f1 = Input::TakeKeyDown(KeyCode::F1);
    const bool question = Input::TakeKeyDown(KeyCode::Question);
    // Layouts where ? is not Shift+/ still type it.
    return f1 || question || Input::inputString().find('?') != std::string::npos;
}

// Returns true when a key was used. A ringed button takes precedence over the default one.
bool KeyboardFocus::Handle(Node& scope, Platform::Button* defaultButton) {
    // Return under a full-screen advert would press a button the player cannot see.
    if (Platform::Advertising::Current().FullScreenShown()) return false;
    FocusState& state = State();
    if (state.scope.get() != &scope) Clear();
    // A ringed button that went away (hidden, made inert) leaves no ring behind.
    if (Platform::Button* focused = Focused()) {
        const std::vector<Platform::Button*> buttons = FocusableButtons(scope);
        if (std::find(buttons.begin(), buttons.end(), focused) == buttons.end()) Clear();
    }
    if (Input::TakeKeyDown(KeyCode::Tab)) {
        Move(scope, Input::GetKey(KeyCode::Shift) ? -1 : 1);
        return true;
    }
    // Alt+Return belongs to the window (full screen).
    if (Input::GetKey(KeyCode::Alt) || !Input::GetKeyDown(KeyCode::Return)) return false;
    Platform::Button* target = Focused();
    if (!target && defaultButton && defaultButton->node()->activeInHierarchy() && defaultButton->interactable()) {
        target = defaultButton;
    }
    // Return has only been looked at so far, so without a target it stays available to other
    // readers.
    if (!target) return false;
    Input::TakeKeyDown(KeyCode::Return);
    // Cleared before the click, so that a focus set by the listeners is not wiped afterwards.
    Clear();
    target->InvokeClick();
    return true;
}
