// The time line of an inbox row: time left, time until it can be taken,
// expiry, in the player's language (the shipped texts); its button's label.
#include <gtest/gtest.h>

#include "metagame/message_cell.h"
#include "metagame/title_test_support.h"

namespace TitleTest {
namespace {

using MessageCellTimeLine = TitleFixture;

// Each row fixes one boundary of the time line. Only the largest whole unit is shown, rounded
// down: one second past six days of a seven-day message leaves 86399 seconds, which reads as 23
// hours.
TEST_F(MessageCellTimeLine, DaysHoursMinutesAndExpiry) {
    StartTitle();
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::Ko);
    constexpr double kHour = 3600, kDay = 86400;
    const struct {
        // Positive while the message cannot be taken yet, negative once that moment has passed.
        // The lifetime runs from zero, so -23.5 hours with one day leaves 30 minutes, and exactly
        // -24 hours is already expired.
        double secondsUntil;
        int expireDays;
        const char* line;
        bool expired, waiting;
    } cases[] = {
        {2 * kHour, 7, "2시간 후 수령", false, true},
        {30, 7, "", false, false},  // under a minute to go: takeable
        {90, 7, "1분 후 수령", false, true},
        {3 * kDay + 5, 7, "3일 후 수령", false, true},
        {-23.5 * kHour, 1, "남은 시간 : 30분", false, false},
        {-24 * kHour, 1, "만료된 메시지", true, false},
        {-30 * kDay, 7, "만료된 메시지", true, false},
        {0, 7, "남은 시간 : 7일", false, false},
        {-60, 7, "남은 시간 : 6일", false, false},
        {-(6 * kDay + 1), 7, "남은 시간 : 23시간", false, false},
        {0, -1, "", false, false},  // the advert offer has no time line
    };
    for (const auto& c : cases) {
        // Both start as true, so a call that left them unset would fail on the rows that expect
        // false.
        bool expired = true, waiting = true;
        EXPECT_EQ(MetaGame::MessageCell::TimeLine(c.secondsUntil, c.expireDays, expired, waiting), c.line)
            << c.secondsUntil << " s, " << c.expireDays << " d";
        EXPECT_EQ(expired, c.expired) << c.secondsUntil;
        EXPECT_EQ(waiting, c.waiting) << c.secondsUntil;
    }
}

TEST_F(MessageCellTimeLine, InThePlayersLanguage) {
    StartTitle();
    // TimeLine takes no language argument, so the language has to be set before the calls.
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    const struct {
        double secondsUntil;
        const char* line;
    } cases[] = {{2 * 3600, "Ready in 2 hours"}, {-60, "6 days left"}, {-30 * 86400, "Expired"}};
    for (const auto& c : cases) {
        bool expired = false, waiting = false;
        EXPECT_EQ(MetaGame::MessageCell::TimeLine(c.secondsUntil, 7, expired, waiting), c.line);
    }
}

// An empty label and the Korean default both give way to the word of the current language; other
// text is shown unchanged, even when it is not in the player's language.
TEST_F(MessageCellTimeLine, TheAcceptLabelIsThePlayersWordUnlessTheMessageHasItsOwn) {
    StartTitle();
    const struct {
        App::AppCommon::ELanguage language;
        const char* accept;
        const char* shown;
    } cases[] = {
        {App::AppCommon::ELanguage::En, "", "Take"},
        {App::AppCommon::ELanguage::En, "받기", "Take"},  // the service's default
        {App::AppCommon::ELanguage::De, "받기", "Nehmen"},
        {App::AppCommon::ELanguage::Ko, "", "받기"},
        {App::AppCommon::ELanguage::Ja, "받기", "受け取る"},
        {App::AppCommon::ELanguage::En, "Claim your gift", "Claim your gift"},
        {App::AppCommon::ELanguage::De, "Jetzt holen", "Jetzt holen"},
    };
    for (const auto& c : cases) {
        // Set anew for each row, because the rows switch languages and AcceptLabel reads the
        // current one.
        App::AppCommon::SetLanguage(c.language);
        EXPECT_EQ(MetaGame::MessageCell::AcceptLabel(c.accept), c.shown) << c.accept;
    }
}

} // namespace
} // namespace TitleTest
