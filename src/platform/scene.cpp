/*
 * Holds the node tree and drives it through FrameLoop hooks: input is dispatched, components are
 * started and updated, tweens, animators and grids move the nodes, and the result is drawn.
 * Destroy requests wait in two queues in the shared SceneState. FlushDestroyed empties them before
 * input and before drawing, and refuses to run while a TreeWalk exists, so a walk can hold plain
 * pointers to components.
 */
#include "platform/scene.h"

#include <functional>
#include <vector>

#include "platform/animator.h"
#include "platform/canvas_group.h"
#include "platform/frame_loop.h"
#include "platform/grid_layout.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/renderer.h"
#include "platform/tween.h"

namespace Platform {
namespace {

struct SceneState {
    std::unique_ptr<Node> root;
    std::vector<NodeRef> pendingNodes;
    std::vector<Component*> pendingComponents;
    int walkDepth = 0;
    std::vector<FrameLoop::HookId> hooks;
};

// Never destroyed: an exit from inside a library (Xlib exits when the display
// goes away) must not run the nodes' destructors after the routine scheduler
// and the other statics they use are gone. Orderly ends call Scene::Clear.
SceneState& State() {
    static SceneState* state = new SceneState();
    return *state;
}

// An inactive or dying node cuts off its whole subtree. A node's components come before those of
// its children.
void CollectComponents(Node& node, std::vector<Component*>& out) {
    if (!node.activeInHierarchy() || node.destroyPending()) return;
    for (const auto& c : node.components()) out.push_back(c.get());
    for (const auto& child : node.children()) CollectComponents(*child, out);
}

bool Overlaps(const Rect& a, const Rect* clip) { return !clip || a.Overlaps(*clip); }

} // namespace

void Scene::DrawNode(const Node& node, const Transform2D& parentToWorld, const Rect& parentRect, float alpha,
                     Renderer& renderer, const Rect* clip) {
    if (!node.activeSelf() || node.destroyPending()) return;
    DrawContext context{renderer, {}, {}, {}, alpha};
    node.LayoutIn(parentToWorld, parentRect, context.toWorld, context.localRect);
    context.worldRect = context.toWorld.Apply(context.localRect);
    if (const auto* group = node.GetComponent<CanvasGroup>(); group && group->enabled()) {
        context.alpha *= group->alpha();
    }
    // Alpha multiplies down the tree, so a nearly invisible node ends its whole branch here:
    // groups of 0.02 and 0.04 give 0.0008, which is skipped.
    if (context.alpha <= 0.001f) return;

    // Only this node's own drawing is culled. Its children are still visited, since they may reach
    // outside its rectangle.
    if (Overlaps(context.worldRect, clip)) {
        for (const auto& c : node.components()) {
            if (c->enabled() && !c->destroyPending_) c->Draw(context);
        }
    }

    Rect maskRect;
    const Rect* childClip = clip;
    const auto* mask = node.GetComponent<RectMask>();
    if (mask && mask->enabled()) {
        // Culling below a mask uses the overlap with the outer masks: x 0..100 outside and 50..200
        // here leaves 50..100. maskRect must outlive the loop over the children, which points to
        // it.
        maskRect = clip ? context.worldRect.Intersect(*clip) : context.worldRect;
        childClip = &maskRect;
        renderer.PushClip(context.worldRect);
    }
    for (const auto& child : node.children()) {
        DrawNode(*child, context.toWorld, context.localRect, context.alpha, renderer, childClip);
    }
    if (mask && mask->enabled()) renderer.PopClip();
}

// A count rather than a flag, so the end of an inner walk doesn't allow destruction while an outer
// one still runs.
TreeWalk::TreeWalk() { ++State().walkDepth; }
TreeWalk::~TreeWalk() { --State().walkDepth; }

bool Scene::walking() { return State().walkDepth > 0; }

Node& Scene::Root() {
    SceneState& state = State();
    if (!state.root) {
        state.root = Node::Create("Canvas");
        state.root->StretchToParent();
        state.root->SetPivot({0, 0});
    }
    return *state.root;
}

// Calls f on every component of an active node, in tree order, gathered
// before the first call so that f may change the tree.
template <typename F>
void Scene::ForEachActiveComponent(F f) {
    std::vector<Component*> components;
    components.reserve(512);
    // Spans both the gathering and the calls, because f may ask for the destruction of components
    // still waiting in the list.
    TreeWalk walk;
    CollectComponents(Root(), components);
    for (Component* c : components) f(*c);
}

void Scene::Update() {
    ForEachActiveComponent([](Component& c) {
        // Checked again here because an earlier component in this walk may have disabled this one
        // after the list was made.
        if (!c.isActiveAndEnabled()) return;
        if (!c.started_) {
            c.started_ = true;
            c.Start();
            // Start may switch off its own component. The first Update is then put off until it is
            // enabled again, without a second Start.
            if (!c.isActiveAndEnabled()) return;
        }
        c.Update();
    });
}

void Scene::Layout() {
    ForEachActiveComponent([](Component& c) {
        if (auto* grid = dynamic_cast<GridLayout*>(&c); grid && grid->isActiveAndEnabled()) grid->Apply();
    });
}

void Scene::Draw(Renderer& renderer) {
    TreeWalk walk;
    const Node& root = Root();
    DrawNode(root, Transform2D{}, Rect{0, 0, kDesignWidth, kDesignHeight}, 1, renderer, nullptr);
}

void Scene::QueueDestroy(Node* node) { State().pendingNodes.push_back(node->ref()); }
void Scene::QueueRemove(Component* component) { State().pendingComponents.push_back(component); }

size_t Scene::PendingDestroyCount() { return State().pendingNodes.size() + State().pendingComponents.size(); }

void Scene::FlushDestroyed() {
    SceneState& state = State();
    if (state.walkDepth > 0) {
        // Both queues stay as they are, so the next flush outside a walk does the work.
        Debug::LogError("Scene::FlushDestroyed during a walk of the tree; deferred");
        return;
    }
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!state.pendingNodes.empty() || !state.pendingComponents.empty()) {
        // Taken out of the shared state first, because OnDisable and OnDestroy may queue more
        // while this loop runs. Components go before nodes, as their owner must still exist.
        std::vector<Component*> components = std::move(state.pendingComponents);
        state.pendingComponents.clear();
        for (Component* c : components) {
            Node* owner = c->node_;
            if (c->enabledCalled_) {
                // Cleared before the call, so OnDisable isn't run a second time for the same
                // enabling.
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            auto& list = owner->components_;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    list.erase(it);
                    break;
                }
            }
        }
        std::vector<NodeRef> nodes = std::move(state.pendingNodes);
        state.pendingNodes.clear();
        for (const NodeRef& ref : nodes) {
            Node* node = ref.get();
            // A node without a parent, such as the root, is left alone, and so is a ref that no
            // longer leads to a node.
            if (!node || !node->parent_) continue;
            // The notification comes while the node is still attached; only then is it taken from
            // its parent and freed.
            node->NotifyDestroyed();
            std::unique_ptr<Node> owned = node->parent_->TakeChild(node);
            owned.reset();
        }
    }
}

void Scene::Clear() {
    SceneState& state = State();
    Node& root = Root();
    while (root.childCount() > 0) {
        std::unique_ptr<Node> child = root.TakeChild(root.GetChild(root.childCount() - 1));
        child.reset();
    }
    // Emptied once the nodes are gone, since queued component pointers may have belonged to them.
    // The root itself stays.
    state.pendingNodes.clear();
    state.pendingComponents.clear();
    Tween::KillAll();
}

void Scene::InstallFrameHooks(Renderer* renderer, std::function<void()> pumpEvents) {
    // Makes a repeated call replace the hooks instead of running each phase twice.
    UninstallFrameHooks();
    SceneState& state = State();
    state.hooks.push_back(FrameLoop::AddHook(FramePhase::Input, [pump = std::move(pumpEvents)] {
        FlushDestroyed();
        Input::BeginFrame();
        if (pump) pump();
        // What input changes may show only on later frames (a key read in an Update).
        if (Input::DispatchQueued() > 0) FrameLoop::RequestFrame();
    }));
    state.hooks.push_back(FrameLoop::AddHook(FramePhase::Update, [] { Update(); }));
    state.hooks.push_back(FrameLoop::AddHook(FramePhase::Animation, [] {
        Tween::UpdateAll();
        Animator::UpdateAll();
        Layout();
    }));
    // The renderer is kept as a plain pointer, so it must live until UninstallFrameHooks. The
    // flush comes before the null check, so destroyed nodes are freed even when nothing is drawn.
    state.hooks.push_back(FrameLoop::AddHook(FramePhase::Draw, [renderer] {
        FlushDestroyed();
        if (!renderer) return;
        renderer->BeginFrame(Color::Black());
        Draw(*renderer);
        renderer->EndFrame();
        // A changed frame may be the first of several (a state shown a frame late).
        if (renderer->lastFrameChanged()) FrameLoop::RequestFrame();
    }));
}

void Scene::UninstallFrameHooks() {
    for (FrameLoop::HookId id : State().hooks) FrameLoop::RemoveHook(id);
    State().hooks.clear();
}

} // namespace Platform
