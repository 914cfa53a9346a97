// The daily streak as a player builds it on the local clock (--now, clock
// set): two stages ten minutes apart either side of 23:00 are two play-days,
// a missed play-day breaks the run, and the clear popup's corner and the
// statistics popup show it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/driver_process.h"
#include "e2e/stage_player.h"
#include "platform/json.h"

namespace E2E {
namespace {

class StreakPlayer {
public:
    explicit StreakPlayer(DriverProcess& app) : app_(app) {}

    std::string Text(const std::string& node) {
        const auto value = Platform::ParseJson(app_.Ask("text " + node));
        return value && value->is_string() ? value->get<std::string>() : "<" + app_.Ask("text " + node) + ">";
    }
    void Expect(const std::string& command) { EXPECT_EQ(app_.Ask(command), "ok") << command; }

    // Plays the title's next stage; leaves the stage-clear popup open, the reward closed.
    void PlayNext(const std::string& stage) {
        Expect("tap OnPlay");
        stage_.PlayStage(stage);
        Expect("tap PopupStageClearReward/OnClose");
        Expect("wait 0.4");
    }
    std::string Badge() { return app_.Ask("active m_StreakBadge") == "true" ? Text("m_StreakBadge/m_Streak") : "hidden"; }
    void BackToTitle() {
        Expect("tap PopupStageClear/OnClose");
        Expect("wait 0.4");
    }

private:
    DriverProcess& app_;
    StagePlayer stage_{app_, 0};
};

TEST(StreakE2E, PlayDaysInARowAcrossTheElevenOClockRolloverAndAGap) {
    DriverProcess app({"--now", "2026-12-22T22:45:00"});
    ASSERT_TRUE(app.running());
    StreakPlayer p(app);
    p.Expect("frames 5");

    p.PlayNext("5x5_1");
    EXPECT_EQ(p.Badge(), "1일 연속");
    // Past 23:00 the next play-day has begun: the title starts its first slot again.
    p.Expect("clock set 2026-12-22T23:05:00");
    p.BackToTitle();
    p.PlayNext("5x5_2");
    EXPECT_EQ(p.Badge(), "2일 연속");

    // The play-day of the 24th goes by without a clear.
    p.Expect("clock set 2026-12-25T09:00:00");
    p.BackToTitle();
    p.Expect("tap OnAchivement");
    p.Expect("wait 0.4");
    EXPECT_EQ(p.Text("PopupStatistics/StreakNow/m_Streak"), "0");
    EXPECT_EQ(p.Text("PopupStatistics/StreakLongest/m_LongestStreak"), "2");
    EXPECT_EQ(p.Text("PopupStatistics/m_Rows/0/Cleared"), "2");
    p.Expect("tap PopupStatistics/OnClose");
    p.Expect("wait 0.4");
    p.PlayNext("5x5_3");
    EXPECT_EQ(p.Badge(), "1일 연속");
    EXPECT_EQ(app.Ask("pref get Wordlace.LongestStreak"), "2");
    EXPECT_EQ(app.Ask("pref get Wordlace.Cleared_1"), "3");
    EXPECT_EQ(app.Quit(), 0);
}

} // namespace
} // namespace E2E
