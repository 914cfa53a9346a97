// A fresh play engine for each test: the headless backend on the fixed step,
// the recording screen (its boards off the scene unless OnScreen) and HUD
// registered, a profile store in a temporary
// directory, a seeded random source, the level fixtures and shipped assets as
// resource roots, and a recorder of log lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/wl_user.h"
#include "platform/kv_store.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "puzzle/engine.h"
#include "puzzle/engine_doubles.h"
#include "scene/scene_test_support.h"

namespace EngineTest {

using InGame::Engine;
using State = Block::State;

class EngineFixture : public SceneTest::SceneFixture {
protected:
    void SetUp() override {
        SceneTest::SceneFixture::SetUp();
        savedRoots_ = Platform::Resources::Roots();
        Platform::Resources::SetRoots({std::string(WORDLACE_FIXTURES) + "/engine", WORDLACE_SOURCE_ASSETS});
        Platform::Logger::SetStderrEnabled(false);
        log_ = std::make_unique<PlatformTest::LogRecorder>();
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        WLUser::SetCash(0);
        Platform::Random::Seed(7);
        Engine::Reset();
        boards_ = Platform::Node::Create("boards");
        screen_ = std::make_unique<RecordingScreen>(OnScreen() ? Root() : *boards_);
        for (Base* board : screen_->boards) ASSERT_NE(board, nullptr);
        Engine::SetScreen(screen_.get());
        Engine::SetHud(&hud_);
    }

    void TearDown() override {
        Engine::Reset();
        Engine::SetScreen(nullptr);
        Engine::SetHud(nullptr);
        screen_.reset();
        boards_.reset();
        log_.reset();
        Platform::Prefs::Close();
        Platform::Logger::SetStderrEnabled(true);
        Platform::Resources::SetRoots(savedRoots_);
        SceneTest::SceneFixture::TearDown();
    }

    // Boards off the scene keep frames cheap; a test that taps or draws puts
    // them on the scene.
    virtual bool OnScreen() const { return false; }

    // Starts a stage; the end callbacks land in ends_.
    bool Play(const std::string& fn, int size = 5, bool isMissionComplete = true, int missionTimeSec = 0,
              int today = 0, bool placeCoin = false) {
        return Engine::PlayGame(fn, size, today, isMissionComplete, missionTimeSec, 50, placeCoin,
                                [this](bool mission) { ends_.push_back(mission); });
    }

    static Block* Cell(int row, int col) { return (*Engine::CrossWordBase())(col, row); }

    // The letters of the current word, in reading order.
    static std::string Word() {
        std::string word;
        for (const Block* block : Engine::CurrentQuestionBlocks()) word += block->answerText;
        return word;
    }

    // Selects the word through (row, col) in the given orientation, as taps do.
    static void SelectWord(int row, int col, bool across) {
        for (int tap = 0; tap < 2; ++tap) {
            Engine::ChangeQuestion(Cell(row, col));
            if (Engine::RowToggle() == across) return;
        }
    }

    // Enters the correct letter into every open cell of the current word.
    static void EnterCorrectLetters() {
        for (size_t guard = 0; guard < 16; ++guard) {
            Block* current = Engine::GetCurrentBlock();
            if (!current || current->m_State == State::Done) return;
            const auto& word = Engine::CurrentQuestionBlocks();
            const bool last = std::count_if(word.begin(), word.end(), [](const Block* b) {
                                  return b->m_State != State::Select && b->m_State != State::Done;
                              }) == 1;
            Engine::InputAnswer(Engine::GetCurrentBlockText());
            if (last) return;
        }
    }

    // Solves the current word and moves on as the right-result effect does.
    static void SolveAndMoveOn() {
        EnterCorrectLetters();
        Engine::SetNextQuestion();
    }

    // The board's states, one character a cell (. None, q Question, F Focus,
    // S Select, D Done), rows joined by "/".
    static std::string States(int rows = 5) {
        static constexpr char kLetters[] = {'.', 'q', 'F', 'S', 'D'};
        std::string out;
        for (int y = 0; y < rows; ++y) {
            if (y) out += '/';
            for (int x = 0; x < rows; ++x) out += kLetters[static_cast<int>(Cell(y, x)->m_State)];
        }
        return out;
    }

    size_t LinesContaining(std::string_view text) const {
        return static_cast<size_t>(std::count_if(log_->lines.begin(), log_->lines.end(), [&](const auto& line) {
            return line.message.find(text) != std::string::npos;
        }));
    }

    PlatformTest::TempDir dir_;
    std::unique_ptr<PlatformTest::LogRecorder> log_;
    std::unique_ptr<Platform::Node> boards_;
    std::unique_ptr<RecordingScreen> screen_;
    RecordingHud hud_;
    std::vector<bool> ends_;

private:
    std::vector<std::string> savedRoots_;
};

} // namespace EngineTest
