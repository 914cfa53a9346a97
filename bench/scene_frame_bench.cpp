// One frame of the scene, headless at 720x1280: the whole frame loop (input,
// update, routines, animation, layout, software drawing).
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
#include "platform/text.h"

namespace {

using namespace Platform;

std::unique_ptr<HeadlessBackend> StartHeadless() {
    Logger::SetStderrEnabled(false);
    Scene::Clear();
    return HeadlessBackend::Create(720, 1280);
}

// The demo scene as shipped: panel, ten scripts, buttons, letter grid, list rows.
void BM_DemoSceneFrame(benchmark::State& state) {
    auto backend = StartHeadless();
    RegisterDemoScene();
    ShowSceneFile("demo");
    backend->StepFrames(3);
    for (auto _ : state) backend->StepFrame();
    Scene::Clear();
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMicrosecond);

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
    for (auto _ : state) backend->StepFrame();
    Scene::Clear();
}
BENCHMARK(BM_TwoHundredTextNodes)->Unit(benchmark::kMicrosecond);

} // namespace
