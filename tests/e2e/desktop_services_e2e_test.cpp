// The desktop's outside services through the real binary: the analytics
// journal after a fresh start and one stage cleared, sharing the clear
// picture (and a share that cannot write it), and error reports of a frame
// routine's exception posted to a local webhook listener.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/driver_process.h"
#include "e2e/stage_player.h"
#include "platform/capture.h"
#include "platform/http_listener.h"
#include "platform/json.h"
#include "platform/test_support.h"

namespace E2E {
namespace {

// Stands in for the balance while the store holds no coins yet: Cash() returns it on a "null"
// answer, and Start hands it to StagePlayer as the cash to begin with.
constexpr int kInitialCash = 300; // systems1 INIT_CASH
constexpr int kShareReward = 20;  // game_systems1 SHARE_REWARD

// Expects one JSON object a line and keeps the events in file order, which the order checks below
// rely on. A line that does not parse fails the test but is skipped, so the events after it are
// still returned.
std::vector<Platform::OrderedJson> JournalOf(const std::string& dataDir) {
    std::vector<Platform::OrderedJson> events;
    std::istringstream in(PlatformTest::ReadAll(dataDir + "/state/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        auto event = Platform::ParseJson(line);
        EXPECT_TRUE(event) << "a broken line: " << line;
        if (event) events.push_back(std::move(*event));
    }
    return events;
}

// Index i here is event i of the journal, so a position found in this list can be compared as a
// position in the journal.
std::vector<std::string> Names(const std::vector<Platform::OrderedJson>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["name"]);
    return names;
}

// Gives the first event of that name, or null when there is none. The pointer leads into the
// caller's vector, so it is good only while that vector lives and is not changed.
const Platform::OrderedJson* Find(const std::vector<Platform::OrderedJson>& events, const std::string& name) {
    for (const auto& e : events) {
        if (e["name"] == name) return &e;
    }
    return nullptr;
}

// A fresh start that clears the first 5x5 stage from the title.
class ClearedStage : public ::testing::Test {
protected:
    // Leaves the app running with the first stage cleared and its reward popup closed. Whatever a
    // test wants in the data folder beforehand has to be put there before this call.
    void Start(std::vector<std::string> args) {
        // A fixed clock makes the date in the journal predictable; the journal test compares it.
        args.insert(args.end(), {"--now", "2026-12-22T10:00:00"});
        app_ = std::make_unique<DriverProcess>(args, dir_.path());
        ASSERT_TRUE(app_->running());
        ASSERT_EQ(app_->Ask("frames 10"), "ok");
        ASSERT_EQ(app_->Ask("tap OnPlay"), "ok");
        StagePlayer player(*app_, kInitialCash);
        player.PlayStage("5x5_1");
        ASSERT_EQ(app_->Ask("tap PopupStageClearReward/OnClose"), "ok");
        ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    }
    // Reads the stored coins, not the number on screen. The driver answers "null" for a key that
    // is not stored, so that case is taken out before std::stoi, which would throw on it.
    int Cash() {
        const std::string value = app_->Ask("pref get Wordlace.Cash");
        return value == "null" ? kInitialCash : std::stoi(value);
    }
    // With the error_code a folder that is missing, or is a plain file, gives an empty list
    // instead of an exception. The order of directory entries is unspecified, so only a list of
    // one can be read by index.
    std::vector<std::string> Pictures() {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "/pictures", error)) {
            files.push_back(entry.path().string());
        }
        return files;
    }

    // Declared before app_ so that it is destroyed after it: the driver goes first, then the
    // folder it runs on.
    PlatformTest::TempDir dir_;
    std::unique_ptr<DriverProcess> app_;
};

TEST_F(ClearedStage, TheJournalHoldsTheFunnelTheStageStartAndItsClear) {
    Start({"--test-services"});
    ASSERT_EQ(app_->Quit(), 0); // the journal is written out at exit
    const auto events = JournalOf(dir_.path());
    const auto names = Names(events);
    for (const char* marker : {"funnel_init_1", "funnel_init_2", "funnel_init_3", "funnel_init_4", "funnel_init_5",
                               "funnel_init_6", "funnel_init_1-1", "funnel_init_1-2", "funnel_init_1-3",
                               "funnel_init_1-4"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), marker), names.end()) << marker;
    }
    const auto* start = Find(events, "stage_result_start");
    const auto* clear = Find(events, "stage_result_success");
    // Both pointers are read below, so a missing event has to stop the test here.
    ASSERT_TRUE(start && clear);
    EXPECT_EQ((*start)["parameters"], (Platform::OrderedJson{{"stage", "s1_5x5_1"}}));
    EXPECT_EQ((*clear)["parameters"], (Platform::OrderedJson{{"stage", "s1_5x5_1"}}));
    EXPECT_EQ((*clear)["user"], "local-test-user");
    // Eleven characters cover the date and the "T"; the time of day is left open because the clock
    // moves on while the stage is played.
    EXPECT_EQ((*clear)["time"].get<std::string>().substr(0, 11), "2026-12-22T");
    EXPECT_NE(Find(events, "coin_get_acquire_clear"), nullptr);
    // The stage starts before it clears, and the start-up marks come first.
    EXPECT_LT(std::find(names.begin(), names.end(), "funnel_init_1") - names.begin(),
              std::find(names.begin(), names.end(), "stage_result_start") - names.begin());
    // Both pointers lead into the same vector, so the lower address is the event written earlier.
    EXPECT_LT(start, clear);
}

TEST_F(ClearedStage, WithoutTheOnlineServicesOnlyTheUngatedMarksAreKept) {
    Start({});
    ASSERT_EQ(app_->Quit(), 0);
    const auto events = JournalOf(dir_.path());
    // One mark that must be there proves the journal was written; without it the absences below
    // would also pass on an empty journal.
    EXPECT_NE(Find(events, "funnel_init_1"), nullptr);
    EXPECT_EQ(Find(events, "funnel_init_1-1"), nullptr) << "the services never answered available";
    EXPECT_EQ(Find(events, "stage_result_start"), nullptr);
    EXPECT_EQ(Find(events, "stage_result_success"), nullptr);
}

TEST_F(ClearedStage, AShareSavesTheClearPictureAndPaysOnce) {
    Start({"--test-services"});
    // Taken after the clear, so the coins of the stage itself are already in it. From a balance of
    // 300 the first share must give 320, and the second must leave it at 320.
    const int before = Cash();
    ASSERT_EQ(app_->Ask("active m_ShareRewardG"), "true");
    ASSERT_EQ(app_->Ask("tap ShareRow/OnShare"), "ok");
    ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    EXPECT_EQ(Cash(), before + kShareReward);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const auto picture = Platform::ReadPng(pictures[0]);
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->width, 100);
    EXPECT_GT(picture->height, 100);
    // The notice names the file; the reward alert sits above it.
    EXPECT_EQ(app_->Ask("tap PopupRewardAlert/OnClose"), "ok");
    ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    // The notice must spell the path just as the directory listing does, starting with the data
    // folder as it was handed to the app.
    EXPECT_NE(app_->Ask("text Popup_Alert/m_Contents").find(pictures[0]), std::string::npos);
    // Optional: with WORDLACE_SHOTS naming an existing folder, the shared picture and a shot of
    // the notice are kept there for a person to look at. Without it the test runs the same checks.
    if (const char* keep = std::getenv("WORDLACE_SHOTS")) {
        std::filesystem::copy_file(pictures[0], std::string(keep) + "/shared-clear.png",
                                   std::filesystem::copy_options::overwrite_existing);
        app_->Ask("shot " + std::string(keep) + "/share-notice.png");
    }
    ASSERT_EQ(app_->Ask("tap Popup_Alert/OnOk"), "ok");
    ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    // A second share still saves a picture, but the day's reward is taken.
    ASSERT_EQ(app_->Ask("tap ShareRow/OnShare"), "ok");
    ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    EXPECT_EQ(Cash(), before + kShareReward);
    // Two files also mean that the second share took a new name and did not overwrite the first
    // picture.
    EXPECT_EQ(Pictures().size(), 2u);
    ASSERT_EQ(app_->Quit(), 0);
    const auto events = JournalOf(dir_.path());
    EXPECT_NE(Find(events, "share"), nullptr);
    EXPECT_NE(Find(events, "coin_get_acquire_share"), nullptr);
}

TEST_F(ClearedStage, AShareThatCannotSaveThePicturePaysNothing) {
    // A file where the pictures folder should be: nobody can write there.
    PlatformTest::WriteAll(dir_.File("pictures"), "not a folder");
    Start({"--test-services"});
    const int before = Cash();
    ASSERT_EQ(app_->Ask("tap ShareRow/OnShare"), "ok");
    ASSERT_EQ(app_->Ask("wait 0.5"), "ok");
    EXPECT_EQ(Cash(), before);
    EXPECT_EQ(app_->Ask("active PopupRewardAlert"), "false");
    EXPECT_EQ(app_->Ask("active m_ShareRewardG"), "true") << "the reward is still there to earn";
    EXPECT_EQ(app_->Ask("active Popup_Alert"), "true") << "the player is told";
    ASSERT_EQ(app_->Quit(), 0);
}

// Error reports of a frame routine's exception, to a local listener.
class ErrorReports : public ::testing::Test {
protected:
    // The variable belongs to the test process and would be passed on to drivers started by later
    // tests, among them the one that needs it unset. TearDown also runs after a failed ASSERT.
    void TearDown() override { unsetenv("WORDLACE_ERROR_WEBHOOK_URL"); }
    PlatformTest::HttpListener listener_;
};

TEST_F(ErrorReports, AnExceptionReachesTheWebhookOncePerStackTrace) {
    // Set before the driver starts, since a process gets its environment at its start and does not
    // see later changes made here.
    setenv("WORDLACE_ERROR_WEBHOOK_URL", listener_.Url("/services/hook-secret").c_str(), 1);
    DriverProcess app;
    ASSERT_TRUE(app.running());
    // The two exceptions differ in message but come from the same place. One report for both shows
    // that repeats are told by the stack trace and not by the text. The frames after each throw
    // give the routine time to run.
    ExpectConversation(app, {
        {"frames 5", "ok"},
        {"throw the first failure", "ok"},
        {"frames 3", "ok"},
        {"throw the same place again", "ok"},
        {"frames 3", "ok"},
    });
    ASSERT_EQ(app.Quit(), 0); // waits for the reports to leave
    const auto received = listener_.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/services/hook-secret");
    const auto payload = Platform::ParseJson(received[0].body);
    ASSERT_TRUE(payload);
    // rfind with position 0 can match only at the very start, so this is a "begins with" check;
    // the version after the "v" is left open.
    EXPECT_EQ((*payload)["text"].get<std::string>().rfind("Exception Occured : aos v", 0), 0u);
    const auto& attachments = (*payload)["attachments"];
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0]["title"], "Exception type");
    EXPECT_NE(attachments[0]["text"].get<std::string>().find("std::runtime_error: the first failure"),
              std::string::npos);
    EXPECT_EQ(attachments[1]["title"], "Callstack");
    // Searches for a function by its name, so the trace has to hold readable names and not bare
    // addresses.
    EXPECT_NE(attachments[1]["text"].get<std::string>().find("Platform::Scheduler::RunRoutines"), std::string::npos)
        << attachments[1]["text"];
    EXPECT_EQ(PlatformTest::ReadAll(app.dataDir() + "/state/wordlace.log").find("hook-secret"), std::string::npos)
        << "the webhook is a secret";
}

TEST_F(ErrorReports, WithoutTheSettingNothingIsPostedAndPlayGoesOn) {
    DriverProcess app;
    ASSERT_TRUE(app.running());
    ExpectConversation(app, {
        {"frames 5", "ok"},
        {"throw nobody listens", "ok"},
        {"frames 3", "ok"},
        {"tap OnPlay", "ok"},
        {"wait 0.5", "ok"},
        {"active m_AnswerButtons", "true"},
    });
    ASSERT_EQ(app.Quit(), 0);
    // The listener is up but its address was never given to the driver. The log check that follows
    // shows that the exception did happen and was still written down locally.
    EXPECT_TRUE(listener_.Received().empty());
    EXPECT_NE(PlatformTest::ReadAll(app.dataDir() + "/state/wordlace.log").find("nobody listens"), std::string::npos);
}

} // namespace
} // namespace E2E
