// A profile written and the process killed at once: every value must be on
// disk when the setters return, without any flush.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/app_common.h"
#include "data/reward_tables.h"
#include "data/wl_user.h"
#include "data_test_support.h"
#include "platform/culture.h"
#include "platform/kv_store.h"

namespace {

using App::AppCommon;
using Platform::DateTime;

// Four different times, so a stamp saved under another one's entry shows up when read back.
const DateTime kShare{2026, 12, 20, 8, 30, 15};
const DateTime kShopAds{2026, 12, 21, 19, 45, 0};
const DateTime kMessage{2026, 12, 22, 9, 59, 58};
const DateTime kPlay{2026, 12, 22, 23, 0, 1};

// Runs in the child process. Its numbers must match the expectations after the reopen at the end
// of the test.
void WriteEveryValue() {
    WLUser::SetCash(4321);
    WLUser::SetHint(17);
    WLUser::SetPurchasedCount(2);
    WLUser::SetRewardAdsCount(9);
    WLUser::SetDailyBonusCount(12);  // also stamps LastDailyBonusTime with now
    WLUser::SetLastMessageTime(kMessage);
    WLUser::SetLastShopAdsTime(kShopAds);
    WLUser::SetLastShareTime(kShare);
    WLUser::SetLastPlayTime(kPlay);
    (void)WLUser::FirstPlayTime();
    WLUser::SetPlayCount(88);
    WLUser::SetTodayPlayCount(4);
    WLUser::SetPaidPlayCount(86);
    for (int n = 1; n <= 5; ++n) {
        // Steps become 101 to 105. Missions are on for 1, 3 and 5 and bonus coins for 2 and 4, so
        // the two flags differ in every slot and a mix-up between them or between slots fails.
        WLUser::SetLastPlayStep(n, 100 + n);
        WLUser::SetMission(n, n % 2 == 1);
        WLUser::SetBonusCoin(n, n % 2 == 0);
    }
    Server::Static::MessageReward::SetRewarded(3);
    Server::Static::MessageReward::SetRewarded(8);
    AppCommon::SetIsNoADS(true);
    AppCommon::SetIsReviewAsk(true);
    AppCommon::SetPushEnable(false);
    AppCommon::SetLanguage(AppCommon::ELanguage::Th);
    AppCommon::SetPushToken("push-token-7");
    AppCommon::SetAdShowCount(5);
}

class ProfileKillTest : public DataTest::DataLayerTest {};

TEST_F(ProfileKillTest, EveryValueSurvivesSigkillRightAfterTheSetters) {
    const std::string path = dir_.File("prefs.sqlite");
    Platform::Prefs::Close();  // the child opens its own connection

    // The child sends one byte once its setters have returned, so the kill cannot land in the
    // middle of the writing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        if (!Platform::Prefs::Open(path)) {
            // _exit skips the exit handlers and stream flushing inherited from the test runner,
            // which belong to the parent.
            _exit(3);
        }
        WriteEveryValue();
        const char done = 'w';
        if (write(ready[1], &done, 1) != 1) {
            _exit(4);
        }
        pause();  // killed here, with the store still open
        _exit(5);
    }
    // With the parent's copy of the write end open, read would wait forever if the child died
    // before writing; closed, it returns 0 and the assertion fails.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the child did not finish writing";
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waits until the child is really gone before the store is opened again, and reaps it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit could have flushed or closed the store on the way out, which would prove
    // nothing about the setters.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ASSERT_TRUE(Platform::Prefs::Open(path));
    // The child marked its rewards in its own memory. The set in this process knows nothing of
    // them, so it is dropped before being read back.
    Server::Static::MessageReward::ForgetRewardSet();
    EXPECT_EQ(WLUser::Cash(), 4321);
    EXPECT_EQ(WLUser::Hint(), 17);
    EXPECT_EQ(WLUser::PurchasedCount(), 2);
    EXPECT_EQ(WLUser::RewardAdsCount(), 9);
    EXPECT_EQ(WLUser::DailyBonusCount(), 12);
    // No setter names this time: it comes from SetDailyBonusCount in the child, under the same
    // clock.
    EXPECT_EQ(WLUser::LastDailyBonusTime(), kNow);
    EXPECT_EQ(WLUser::LastMessageTime(), kMessage);
    EXPECT_EQ(WLUser::LastShopAdsTime(), kShopAds);
    EXPECT_EQ(WLUser::LastShareTime(), kShare);
    EXPECT_EQ(WLUser::LastPlayTime(), kPlay);
    EXPECT_EQ(WLUser::FirstPlayTime(), Platform::Culture::FormatGeneral(kNow));
    EXPECT_EQ(WLUser::PlayCount(), 88);
    EXPECT_EQ(WLUser::TodayPlayCount(), 4);
    EXPECT_EQ(WLUser::PaidPlayCount(), 86);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(WLUser::LastPlayStep(n), 100 + n) << n;
        EXPECT_EQ(WLUser::Mission(n), n % 2 == 1) << n;
        EXPECT_EQ(WLUser::BonusCoin(n), n % 2 == 0) << n;
    }
    EXPECT_EQ(WLUser::AttendReward(), R"([{"id":3,"isRewared":1},{"id":8,"isRewared":1}])");
    EXPECT_TRUE(Server::Static::MessageReward::GetRewardSet().at(8));
    EXPECT_TRUE(AppCommon::IsNoADS());
    EXPECT_TRUE(AppCommon::IsReviewAsk());
    EXPECT_FALSE(AppCommon::PushEnable());
    // Read from the store, because the language in this process's memory was not changed by the
    // child.
    EXPECT_EQ(Platform::Prefs::GetInt("AppCommon.Language"), static_cast<int>(AppCommon::ELanguage::Th));
    EXPECT_EQ(AppCommon::PushToken(), "push-token-7");
    EXPECT_EQ(AppCommon::AdShowCount(), 5);
}

} // namespace
