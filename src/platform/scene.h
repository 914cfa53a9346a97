// The scene: the canvas node at the root of every screen, and the per-frame
// walks over it (Update, Draw) plus the end-of-frame destruction of nodes.
//
// The canvas has the design size, 720x1280 world units; the renderer scales it
// into the window with letterboxing (see Screen in safe_area.h).
#pragma once

#include <cstddef>
#include <functional>

#include "platform/node.h"

namespace Platform {

class Renderer;

class Scene {
public:
    static constexpr float kDesignWidth = 720;
    static constexpr float kDesignHeight = 1280;

    static Node& Root();

    // Frame phase Update: Start, then Update, of every enabled component on an
    // active node, in tree order. Components added during the walk start next frame.
    static void Update();
    // Frame phase Animation: grid layouts place their children.
    static void Layout();
    // Frame phase Draw: the whole tree, in drawing order.
    static void Draw(Renderer& renderer);

    // Destroys the nodes and components whose Destroy was called. Runs before
    // each frame is drawn and at the start of the next frame's input; never
    // while a walk is in progress.
    static void FlushDestroyed();
    static size_t PendingDestroyCount();

    // Drops every node under the root and any pending destruction (tests, scene switches).
    static void Clear();

    // Registers the scene's frame hooks: Input (flush, pumpEvents, pointer and
    // key dispatch), Update, Animation (tweens, animators, layout) and Draw
    // (into renderer; none draws nothing). Called once by the backend.
    static void InstallFrameHooks(Renderer* renderer, std::function<void()> pumpEvents);
    static void UninstallFrameHooks();

    // True while Update, Draw or a hit test walks the tree.
    static bool walking();

private:
    friend class Node;
    friend class Component;
    friend class TreeWalk;
    static void QueueDestroy(Node* node);
    static void QueueRemove(Component* component);
    template <typename F>
    static void ForEachActiveComponent(F f);
    static void DrawNode(const Node& node, const Transform2D& parentToWorld, const Rect& parentRect, float alpha,
                         Renderer& renderer, const Rect* clip);
};

// Marks a walk over the tree: destruction waits until every walk has ended.
class TreeWalk {
public:
    TreeWalk();
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
};

} // namespace Platform
