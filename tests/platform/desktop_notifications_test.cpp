// Desktop notifications against a private session bus: the planned ones are
// kept in the store and shown through the notification service when due.
#include "platform/desktop_notifications.h"

#include <gtest/gtest.h>

#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/private_bus.h"
#include "platform/test_support.h"

namespace {

using Platform::DateTime;
using Platform::DesktopNotifications;
using Platform::LocalClock;
using Platform::LocalNotification;
using Platform::Prefs;

// delayMs counts from the clock's time when Schedule is called, so SetNow has to come first.
LocalNotification Reminder(int id, const std::string& body, int64_t delayMs) {
    LocalNotification n;
    n.id = id;
    n.title = "Today's crossword";
    n.body = body;
    n.delayMs = delayMs;
    return n;
}

class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Prefs::Open(dir_.File("prefs.sqlite")));
        // Due times in these tests start from 23:00 on 24 December: a delay of one hour, for
        // example, already falls on the next day.
        LocalClock::SetNow({2026, 12, 24, 23, 0, 0}, true);
    }
    void TearDown() override {
        LocalClock::UseSystemTime();
        // The notifications under test are locals of the test bodies, so they are gone before the
        // store closes here, and the folder that holds the store is removed last, with dir_.
        Prefs::Close();
    }
    Platform::DesktopNotificationsOptions Options(const std::string& address) {
        return {address, false, {}, false};
    }

    PlatformTest::TempDir dir_;
};

TEST_F(DesktopNotificationsTest, ShowsWhatIsDueThroughTheNotificationService) {
    PlatformTest::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-run-session did not start";
    ASSERT_TRUE(bus.StartService());
    DesktopNotifications notifications(Options(bus.address()));
    // 23:00 plus 13 hours is 12:00 on 25 December; the 37 hours of the second reminder lead to
    // 12:00 on the 26th.
    notifications.Schedule(Reminder(1, "Q.Capital of France?", 13 * 3600 * 1000LL));
    notifications.Schedule(Reminder(2, "Q.Who?", 37 * 3600 * 1000LL));
    notifications.DeliverDue();
    // Wait before reading the bus, or an empty list could just mean that nothing has arrived yet.
    notifications.WaitIdle();
    EXPECT_TRUE(bus.Shown().empty()) << "nothing is due before 12:00 tomorrow";

    // Exactly the due time of the first reminder, so the check includes the boundary: due means at
    // or after fireAt.
    LocalClock::SetNow({2026, 12, 25, 12, 0, 0}, true);
    notifications.DeliverDue();
    notifications.WaitIdle();
    const auto shown = bus.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].app, "Wordlace");
    EXPECT_EQ(shown[0].title, "Today's crossword");
    EXPECT_EQ(shown[0].body, "Q.Capital of France?");
    // Delivering takes a reminder out of the plan; number 2 stays because it is due a day later.
    ASSERT_EQ(notifications.plan().size(), 1u);
    EXPECT_EQ(notifications.plan().begin()->first, 2);

    notifications.ClearShown();
    notifications.WaitIdle();
    // One close for the one notification shown; number 2 is still planned and has nothing on
    // screen to close.
    EXPECT_EQ(bus.Closed(), std::vector<uint32_t>{1});
}

TEST_F(DesktopNotificationsTest, ThePlanIsKeptInTheStoreAndTheClosedGameDeliversIt) {
    PlatformTest::PrivateBus bus;
    ASSERT_TRUE(bus.StartService());
    {
        // The inner block ends the object's life, so what is read afterwards can only come from
        // the store.
        DesktopNotifications notifications(Options(bus.address()));
        notifications.Schedule(Reminder(1, "Q.Old clue?", 3600 * 1000LL));
        // The same id again replaces the planned entry, which is why one entry with the second
        // text is left.
        notifications.Schedule(Reminder(1, "Q.Replacing clue?", 3600 * 1000LL));
        notifications.Schedule(Reminder(3, "Q.Cancelled?", 3600 * 1000LL));
        notifications.Cancel(3);
    }
    const auto stored = DesktopNotifications::LoadPlan();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.at(1).body, "Q.Replacing clue?");
    // 23:00 plus 3600 seconds crosses midnight, so the date moves on as well as the hour.
    EXPECT_EQ(stored.at(1).fireAt, (DateTime{2026, 12, 25, 0, 0, 0}));

    LocalClock::SetNow({2026, 12, 25, 0, 0, 1}, true);
    // The 0 is not a number of deliveries: this same call shows one notification, as the next
    // lines check.
    EXPECT_EQ(DesktopNotifications::DeliverDueFromStore(bus.address()), 0);
    ASSERT_EQ(bus.Shown().size(), 1u);
    EXPECT_EQ(bus.Shown()[0].body, "Q.Replacing clue?");
    EXPECT_TRUE(DesktopNotifications::LoadPlan().empty());
}

TEST_F(DesktopNotificationsTest, WithoutANotificationServiceOneLineAndNoError) {
    PlatformTest::PrivateBus bus; // nobody holds the service's name
    PlatformTest::LogRecorder log;
    DesktopNotifications notifications(Options(bus.address()));
    // With no delay both are due at once, so the clock need not move.
    notifications.Schedule(Reminder(1, "Q.One?", 0));
    notifications.Schedule(Reminder(2, "Q.Two?", 0));
    notifications.DeliverDue();
    notifications.WaitIdle();
    size_t lines = 0;
    // Each comparison adds 0 or 1. Two reminders fail to be shown, yet the line may appear just
    // once.
    for (const auto& line : log.lines) lines += line.message.find("no desktop notification service") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(log.Count(Platform::LogType::Error), 0u);
    EXPECT_EQ(log.Count(Platform::LogType::Warning), 0u);
    // Reminders that could not be shown leave the plan too, so they are not tried again later.
    EXPECT_TRUE(notifications.plan().empty());
}

TEST_F(DesktopNotificationsTest, ADamagedStoredPlanIsDroppedWithAnError) {
    // Each pair is a stored text and the number of entries that survive it. In the last one the
    // first entry is complete and the second has a text as its id, so one is kept and the error is
    // still logged.
    const std::pair<const char*, size_t> cases[] = {
        {"not json", 0},
        {"{\"id\": 1}", 0},
        {"[{\"id\": 1, \"title\": \"t\", \"body\": \"b\", \"at\": \"2026-12-25T12:00:00\"}, {\"id\": \"x\"}]", 1},
    };
    for (const auto& [text, kept] : cases) {
        Prefs::SetString(DesktopNotifications::kPlanKey, text);
        // A new recorder for each case, so that the count of one error belongs to this text alone.
        PlatformTest::LogRecorder log;
        EXPECT_EQ(DesktopNotifications::LoadPlan().size(), kept) << text;
        EXPECT_EQ(log.Count(Platform::LogType::Error), 1u) << text;
    }
}

} // namespace
