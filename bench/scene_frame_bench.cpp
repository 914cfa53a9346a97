// One frame of the scene, headless at 720x1280: the whole frame loop (input,
// update, routines, animation, layout, software drawing); the in-game board's
// drawing, building and first sight of its pictures.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/demo_scene.h"
#include "platform/headless/headless_backend.h"
#include "platform/list_view.h"
#include "platform/logger.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/renderer.h"
#include "platform/sdl/software_renderer.h"
#include "platform/sprite.h"
#include "platform/text.h"
#include "puzzle/board.h"

namespace {

using namespace Platform;

std::unique_ptr<HeadlessBackend> StartHeadless() {
    Logger::SetStderrEnabled(false);
    Scene::Clear();
    return HeadlessBackend::Create(720, 1280);
}

// Argument 1: every frame repaints every pixel (as every frame did before
// frames repainted only what changed); 0: as the game runs, an unchanged
// frame paints nothing.
void StepFrame(HeadlessBackend& backend, const benchmark::State& state) {
    if (state.range(0) == 1) dynamic_cast<SoftwareRenderer&>(backend.renderer()).InvalidateAll();
    backend.StepFrame();
}

// The demo scene as shipped: panel, ten scripts, buttons, letter grid, list rows.
void BM_DemoSceneFrame(benchmark::State& state) {
    auto backend = StartHeadless();
    RegisterDemoScene();
    ShowSceneFile("demo");
    backend->StepFrames(3);
    for (auto _ : state) StepFrame(*backend, state);
    Scene::Clear();
}
BENCHMARK(BM_DemoSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The demo scene while its list scrolls every frame: rows come into view and
// their labels are laid out and drawn for the first time.
void BM_DemoSceneScrolling(benchmark::State& state) {
    auto backend = StartHeadless();
    RegisterDemoScene();
    ShowSceneFile("demo");
    backend->StepFrames(3);
    auto* list = Scene::Root().FindDescendant("m_List")->GetComponent<ListView>();
    float position = 0;
    for (auto _ : state) {
        position += 23;
        if (position > list->maxScroll()) position = 0;
        list->SetScrollPosition(position);
        backend->StepFrame();
    }
    Scene::Clear();
}
BENCHMARK(BM_DemoSceneScrolling)->Unit(benchmark::kMicrosecond);

// 200 visible nodes, each a rounded cell with its own label, in a grid layout.
void BM_TwoHundredTextNodes(benchmark::State& state) {
    auto backend = StartHeadless();
    std::ifstream in(std::string(WORDLACE_FIXTURES) + "/scenes/bench_200.json");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto file = SceneFile::Parse(json, "bench_200");
    Node* board = file ? file->Instantiate(Scene::Root()) : nullptr;
    if (!board) {
        state.SkipWithError("bench_200.json did not load");
        return;
    }
    Node* cells = board->Find("m_Cells");
    for (size_t i = 0; i < cells->childCount(); ++i) {
        cells->GetChild(i)->GetComponent<Text>()->SetText(std::to_string(i + 1));
    }
    backend->StepFrames(3);
    for (auto _ : state) StepFrame(*backend, state);
    Scene::Clear();
}
BENCHMARK(BM_TwoHundredTextNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The 10x10 board as a stage shows it: frame, a hundred cells (open, blocked,
// some with letters) and their label layer.
Base* ShowBoard10x10() {
    Base* board = Base::Instantiate(Scene::Root(), 10);
    if (!board || !board->Init(10)) return nullptr;
    for (size_t i = 0; i < board->blocks.size(); ++i) {
        Block* cell = board->blocks[i];
        if (i % 7 == 3) {
            cell->SetNone();
        } else if (i % 5 == 0) {
            cell->SetSelectState(std::string(1, static_cast<char>('a' + i % 26)));
        } else {
            cell->SetQuestionState();
        }
    }
    return board;
}

// Only the drawing of one frame of the board (no routines, no layout), every pixel painted.
void BM_Board10x10Draw(benchmark::State& state) {
    auto backend = StartHeadless();
    if (!ShowBoard10x10()) {
        state.SkipWithError("the 10x10 board did not build");
        return;
    }
    backend->StepFrames(3);
    auto& renderer = dynamic_cast<SoftwareRenderer&>(backend->renderer());
    for (auto _ : state) {
        renderer.InvalidateAll();
        renderer.BeginFrame(Color::Black());
        Scene::Draw(renderer);
        renderer.EndFrame();
    }
    Scene::Clear();
}
BENCHMARK(BM_Board10x10Draw)->Unit(benchmark::kMicrosecond);

// A board built from its prefab and dropped again, its pictures already loaded
// by another board on screen (as the in-game screen's four boards share them).
void BM_Board10x10Build(benchmark::State& state) {
    auto backend = StartHeadless();
    if (!ShowBoard10x10()) {
        state.SkipWithError("the 10x10 board did not build");
        return;
    }
    for (auto _ : state) {
        Base* board = ShowBoard10x10();
        benchmark::DoNotOptimize(board);
        if (board) Node::Destroy(board->node());
        Scene::FlushDestroyed();
    }
    Scene::Clear();
}
BENCHMARK(BM_Board10x10Build)->Unit(benchmark::kMicrosecond);

// The board's 1400x1400 frame drawn at a size not drawn before (the first
// frame of a screen, a frame of a scale animation): resampled on the spot.
void BM_BoardFrameAtANewSize(benchmark::State& state) {
    auto backend = StartHeadless();
    const SpriteRef frame = Sprite::Load("texture/board_frame");
    if (!frame) {
        state.SkipWithError("no board_frame picture");
        return;
    }
    Renderer& renderer = backend->renderer();
    renderer.DrawSprite(*frame, {0, 0, 1, 1}, Color::White());  // decoded before the clock runs
    int64_t n = 0;
    for (auto _ : state) {
        // 300 x 300 sizes, each once.
        const float width = static_cast<float>(400 + n % 300), height = static_cast<float>(400 + (n / 300) % 300);
        ++n;
        renderer.BeginFrame(Color::Black());
        renderer.DrawSprite(*frame, {10, 300, width, height}, Color::White());
        renderer.EndFrame();
    }
}
BENCHMARK(BM_BoardFrameAtANewSize)->Unit(benchmark::kMicrosecond);

} // namespace
