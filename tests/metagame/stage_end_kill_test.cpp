// The end of a stage killed (SIGKILL) in the middle of its writes, and right
// after them: after the restart either the whole stage end is stored (the
// progress, the day's counters, the mission flag and the coins it paid) or
// none of it; the statistics go with it.
#include <gtest/gtest.h>

#include <csignal>

#include "data/play_stats.h"
#include "metagame/title_test_support.h"
#include "platform/test_support.h"

namespace TitleTest {
namespace {

struct StageEndState {
    int step1, today, plays, cash;
    bool mission1;
    int cleared1 = 0, missionsWon1 = 0, streak = 0;
    bool operator==(const StageEndState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StageEndState& s) {
    return out << "step " << s.step1 << ", today " << s.today << ", plays " << s.plays << ", cash " << s.cash
               << ", mission " << s.mission1 << ", cleared " << s.cleared1 << ", missions won " << s.missionsWon1
               << ", streak " << s.streak;
}

class StageEndKill : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        StartTitle();
        WLUser::SetCash(500);
        WLUser::SetLastPlayTime(Platform::DateTime{2026, 12, 22, 9, 0, 0});
        before_ = Read();
        Platform::Prefs::Close();  // a connection must not cross fork()
    }

    static StageEndState Read() {
        return {WLUser::LastPlayStep_1(), WLUser::TodayPlayCount(), WLUser::PlayCount(), WLUser::Cash(),
                WLUser::Mission_1(), PlayStats::Of(1).cleared, PlayStats::Of(1).missionsWon,
                PlayStats::StoredStreak().days};
    }

    // Ends today's first stage, with its mission won, in a child that is killed
    // in the middle of the stage end's writes or after them; the state after a restart.
    StageEndState EndStageAndKill(bool midway) {
        EXPECT_TRUE(PlatformTest::RunThenSigkill(dir_.File("prefs.sqlite"), [midway] {
            // The coins are the last write of the stage end.
            WLUser::hudRefresh = midway ? std::function<void()>([] { raise(SIGKILL); }) : nullptr;
            UIController::OnPlayEnd(true);
        }));
        EXPECT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        const StageEndState after = Read();
        Platform::Prefs::Close();
        return after;
    }

    StageEndState before_{};
};

TEST_F(StageEndKill, AKillPartWayKeepsNoneOfTheStageEnd) {
    EXPECT_EQ(EndStageAndKill(true), before_);
}

TEST_F(StageEndKill, AKillAfterTheStageEndKeepsAllOfIt) {
    const int mission = Statics::ServerStatic::Get<Server::Static::Mission>(1)->reward;
    const int clear = VornUtil::ExtensionMethod::IntValue(
        Server::Static::GameSystems::Get(Server::Static::GameSystems::ID::PLAY_REWARD));
    ASSERT_GT(mission + clear, 0);
    EXPECT_EQ(EndStageAndKill(false), (StageEndState{1, 1, 1, before_.cash + clear + mission, true, 1, 1, 1}));
}

} // namespace
} // namespace TitleTest
