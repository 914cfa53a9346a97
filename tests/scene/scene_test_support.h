// Helpers of the scene tests: a headless backend per test (no display), a
// clean scene, input and tween state around each test, and small builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/frame_clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/test_support.h"
#include "platform/tween.h"

namespace SceneTest {

using namespace Platform;

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Reset();
        backend_ = HeadlessBackend::Create(width(), height());
        ASSERT_NE(backend_, nullptr);
        Scene::Clear();
        Input::Reset();
    }
    void TearDown() override {
        Scene::Clear();
        Input::Reset();
        Tween::KillAll();
        backend_.reset();
        Screen::SetSize(720, 1280);
        Screen::SetSafeAreaOverride(std::nullopt);
        FrameClock::Reset();
    }
    virtual int width() const { return 720; }
    virtual int height() const { return 1280; }

    void Frames(int n) { backend_->StepFrames(n); }
    Node& Root() { return Scene::Root(); }

    // A node placed by its bottom-left corner and size in world units.
    static Node* Place(Node& parent, const std::string& name, Rect world) {
        Node* n = parent.AddChild(name);
        n->SetAnchors({0, 0}, {0, 0});
        n->SetPivot({0, 0});
        const Rect p = parent.WorldRect();
        n->SetAnchoredPosition({world.x - p.x, world.y - p.y});
        n->SetSizeDelta({world.width, world.height});
        return n;
    }

    static Image* Paint(Node& node, Color color) {
        ImageDef def;
        def.color = color;
        return node.AddComponent<Image>(def);
    }

    std::unique_ptr<HeadlessBackend> backend_;
};

// Counts a button's events.
struct ButtonProbe {
    explicit ButtonProbe(Button& b) {
        b.onPress.AddListener([this] { ++press; });
        b.onClick.AddListener([this] { ++click; });
        b.onExit.AddListener([this] { ++exit; });
    }
    int press = 0, click = 0, exit = 0;
};

} // namespace SceneTest
