// Pictures of the in-game screen with a clue too long for two lines, the
// exit question and the clear popups, in Korean, English, Spanish and Thai,
// and of the statistics, at the full 720x1280 screen. They are written to <build>/language-shots/
// for people to look at; the test checks that the long clue takes three
// lines inside its box at a legible size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/play_stats.h"
#include "metagame/title_test_support.h"
#include "platform/capture.h"
#include "platform/text.h"

namespace TitleTest {
namespace {

using Lang = App::AppCommon::ELanguage;

constexpr const char* kLongClue =
    "Something said or written to put a solver on the way to a word, here far longer than a clue "
    "of the season, so that it takes a third line";
constexpr float kLegible = 20;

class LanguageShots : public FullScreenTitleFixture {
protected:
    void SetUp() override {
        FullScreenTitleFixture::SetUp();
        WLUser::SetCash(500);
        dir_ = std::filesystem::path(WORDLACE_BUILD_DIR) / "language-shots";
        std::filesystem::create_directories(dir_);
    }

    void Shot(const std::string& name) {
        const auto image = Platform::Capture::FullScreen();
        ASSERT_TRUE(image);
        EXPECT_TRUE(Platform::WritePng(*image, (dir_ / (name + ".png")).string())) << name;
    }

    std::filesystem::path dir_;
};

TEST_F(LanguageShots, LongClueExitQuestionAndClearPopups) {
    const struct {
        Lang language;
        const char* tag;
    } languages[] = {{Lang::Ko, "ko"}, {Lang::En, "en"}, {Lang::Es, "es"}, {Lang::Th, "th"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.tag);
        App::AppCommon::SetLanguage(l.language);
        WLUser::SetTodayPlayCount(0);
        UIController::PlayIngame();
        Platform::Text* clue = InGame::UIController::singleton->m_Question;
        ASSERT_NE(clue, nullptr);
        clue->SetText(kLongClue);
        Frames(70);  // the mission banner at rest over the tabs
        clue->UpdateLayout();
        EXPECT_TRUE(clue->Fits());
        EXPECT_EQ(clue->layout().lineCount, 3);
        EXPECT_GE(clue->fittedSize(), kLegible);
        Shot(std::string("ingame_long_clue_") + l.tag);

        InGame::UIController::singleton->OnExit();
        Frames(30);
        Shot(std::string("exit_question_") + l.tag);
        CloseAllPopups();

        UIController::OnPlayEnd(true);
        Frames(30);
        Shot(std::string("stage_clear_") + l.tag);
        CloseAllPopups();
    }
}

// The statistics popup, and the clear popup with the streak in its corner once
// the reward popup above it is closed.
TEST_F(LanguageShots, StatisticsAndTheStreakOfTheClearPopup) {
    Clock({2026, 12, 22, 10, 0, 0});
    const struct {
        Lang language;
        const char* tag;
    } languages[] = {{Lang::Ko, "ko"}, {Lang::En, "en"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.tag);
        App::AppCommon::SetLanguage(l.language);
        PlayStats::Set(1, {37, 48, 3300, 21});
        PlayStats::Set(2, {12, 131, 2400, 5});
        PlayStats::Set(3, {3, 402, 1500, 1});
        PlayStats::SetStoredStreak({4, 9, "2026-12-21"});
        UIController::ShowTitle();
        UIController::OnAchivement();
        Frames(30);
        Shot(std::string("statistics_") + l.tag);
        CloseAllPopups();

        WLUser::SetTodayPlayCount(0);
        UIController::PlayIngame();
        Frames(30);
        UIController::OnPlayEnd(false);
        Frames(30);
        PopupManager::HidePopup();  // the clear reward
        Frames(30);
        Shot(std::string("stage_clear_streak_") + l.tag);
        CloseAllPopups();
    }
}

} // namespace
} // namespace TitleTest
