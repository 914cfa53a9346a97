// SlackLog: the enable table, the reports posted to a local webhook listener
// (once per stack trace, the payload's members), and the receiver's re-log.
#include "diagnostics/slack_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/http_listener.h"
#include "platform/json.h"
#include "platform/settings.h"
#include "platform/test_support.h"

namespace {

using App::SlackLog;
using PlatformTest::HttpListener;
using PlatformTest::ReadAll;
using PlatformTest::TempDir;

// Counts matches that do not overlap, because the search resumes after the end of each hit: "aaaa"
// holds "aa" twice. The part must not be empty, or the search would find the same position again
// and never end.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class SlackLogTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the settings and the log start in that
    // test's own directory and Log() reads only what the test itself wrote.
    void SetUp() override {
        Platform::Settings::SetFile(dir_.File("settings.json"));
        Platform::Logger::SetStderrEnabled(false);
        Platform::Logger::SetLogFile(dir_.File("wordlace.log"));
    }
    // Shutdown comes first, while the log file, the settings and the listener are still in place;
    // the members are destroyed only after TearDown. The variable has to be unset because the
    // environment belongs to the process: a later Start("") would otherwise pick up this test's
    // address.
    void TearDown() override {
        SlackLog::Shutdown();
        unsetenv("WORDLACE_ERROR_WEBHOOK_URL");
        Platform::Logger::SetLogFile("");
        Platform::Logger::SetStderrEnabled(true);
        Platform::Settings::SetFile("");
    }
    // The webhook reaches Init through the environment, so it is set before the call. An empty
    // webhook leaves the variable as it is and does not clear it. The callback captures a local by
    // reference and is checked at once, so Init must call it before returning.
    void Start(const std::string& webhook, bool remote = true,
               std::vector<SlackLog::LogType> types = {SlackLog::LogType::Error, SlackLog::LogType::Exception}) {
        if (!webhook.empty()) setenv("WORDLACE_ERROR_WEBHOOK_URL", webhook.c_str(), 1);
        bool called = false;
        SlackLog::Init([&](bool ok) { called = ok; }, false, remote, "1.2.3", types);
        ASSERT_TRUE(called);
    }
    std::string Log() const { return ReadAll(dir_.File("wordlace.log")); }
    // What the receiver and the handler do with an exception a frame routine threw.
    static void FailInAFrame(const std::string& message) {
        // Every call throws from this one line, so the message can vary while the throw site stays
        // the same.
        Platform::RunGuarded("Routine failed", [&] { throw std::runtime_error(message); });
    }

    TempDir dir_;
    HttpListener listener_;
};

TEST_F(SlackLogTest, BeforeInitTheMessagesGoToThePlatformLogger) {
    SlackLog::Warning("stock {0} of {1}", 3, "cakes");
    EXPECT_NE(Log().find("[Warning] stock 3 of cakes"), std::string::npos);
    EXPECT_EQ(SlackLog::qelLogger(), nullptr);
}

// Start's default list holds Error and Exception only. The three dropped messages share the words
// "kept out", so one search covers them all, including the one sent through Debug::Log.
TEST_F(SlackLogTest, TheEnableTableDropsTheTypesNotListed) {
    Start("");
    SlackLog::Log("kept out {0}", 1);
    SlackLog::Warning("kept out {0}", 2);
    Debug::Log("kept out 3");
    SlackLog::Error("let through {0}", 4);
    const std::string log = Log();
    EXPECT_EQ(log.find("kept out"), std::string::npos) << log;
    EXPECT_NE(log.find("Error    let through 4"), std::string::npos) << log;
}

TEST_F(SlackLogTest, OneReportPerStackTraceWithThePayloadsMembers) {
    Start(listener_.Url("/services/T000/B000/secret"));
    SlackLog::SetupAddtionalData("player", "guest 7");
    // One call site: the same stack trace with two messages (a loop over a
    // vector, which the compiler does not unroll into two call sites).
    const std::vector<std::string> messages{"first failure", "second failure, same place"};
    for (const std::string& message : messages) FailInAFrame(message);
    // The listener is read only after the reporter is idle; an earlier read could miss a report
    // still on its way.
    SlackLog::qelRemoteReporter()->WaitIdle();
    const auto received = listener_.Received();
    // This stops the test on a wrong count, since the checks below index the first request.
    ASSERT_EQ(received.size(), 1u) << received.back().body << "\n" << received.front().body;
    EXPECT_EQ(received[0].path, "/services/T000/B000/secret");
    EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].Header("Method"), "POST");
    const auto payload = Platform::ParseJson(received[0].body);
    ASSERT_TRUE(payload);
    EXPECT_EQ((*payload)["text"], "Exception Occured : aos v1.2.3 Wordlace");
    const auto& attachments = (*payload)["attachments"];
    ASSERT_EQ(attachments.size(), 3u);
    EXPECT_EQ(attachments[0]["color"], "ff5040");
    EXPECT_EQ(attachments[0]["title"], "Exception type");
    // The text joins the guard's label, the exception's type and its message. It is the first
    // message, so the second failure was the one dropped.
    EXPECT_EQ(attachments[0]["text"], "Routine failed: std::runtime_error: first failure");
    EXPECT_EQ(attachments[1]["color"], "50ff40");
    EXPECT_EQ(attachments[1]["title"], "Callstack");
    EXPECT_NE(attachments[1]["text"].get<std::string>().find("  at "), std::string::npos);
    EXPECT_EQ(attachments[2], (Platform::OrderedJson{{"color", "5040ff"}, {"title", "player"}, {"text", "guest 7"}}));
    // The webhook's address is a secret: the log never shows it.
    EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_F(SlackLogTest, AnotherStackTraceIsReportedAgain) {
    Start(listener_.Url());
    FailInAFrame("here");
    // A different throw site from FailInAFrame, hence a second trace and a second report.
    Platform::RunGuarded("Delayed call failed", [] { throw std::out_of_range("there"); });
    SlackLog::qelRemoteReporter()->WaitIdle();
    EXPECT_EQ(listener_.Received().size(), 2u);
}

TEST_F(SlackLogTest, NothingIsPostedWithoutAnAddressOrWithRemoteReportsOff) {
    Start("");
    FailInAFrame("nowhere to go");
    SlackLog::qelRemoteReporter()->WaitIdle();
    // Shutting down lets the same test call Init again. The first half has no address with reports
    // on, the second an address with reports off, so each condition is tested alone.
    SlackLog::Shutdown();
    Start(listener_.Url(), false);
    FailInAFrame("reports are off");
    SlackLog::qelRemoteReporter()->WaitIdle();
    EXPECT_TRUE(listener_.Received().empty());
    EXPECT_NE(Log().find("reports are off"), std::string::npos);
}

TEST_F(SlackLogTest, TheReceiversReLogIsHeardOnce) {
    Start(listener_.Url());
    // Without the guard this re-logs itself until the stack runs out.
    Debug::LogError("cannot read a table");
    const std::string log = Log();
    // The exact count works both ways: one would mean the re-log was lost, more than two that it
    // was heard again.
    EXPECT_EQ(Occurrences(log, "cannot read a table"), 2u) << "the handler's line and the receiver's re-log: " << log;
    SlackLog::qelRemoteReporter()->WaitIdle();
    EXPECT_TRUE(listener_.Received().empty()) << "errors are logged, exceptions are reported";
}

TEST_F(SlackLogTest, ThreadsReportingTheSameTraceAtOnceSendIt) {
    Start(listener_.Url());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The trace is passed in directly, so all eight threads compete with an identical one and
        // a single report may result.
        threads.emplace_back([] { SlackLog::qelRemoteReporter()->SendToRemote("Worker failed", "  at one place\n"); });
    }
    // Joining before WaitIdle ensures that no thread can still hand in a report after the wait.
    for (std::thread& t : threads) t.join();
    SlackLog::qelRemoteReporter()->WaitIdle();
    EXPECT_EQ(listener_.Received().size(), 1u);
}

TEST(SlackLogTypes, MapThePlatformsKindsToTheTableIndex) {
    using P = Platform::LogType;
    using S = SlackLog::LogType;
    const std::pair<P, S> cases[] = {{P::Error, S::Error}, {P::Assert, S::Assert}, {P::Warning, S::Warning},
                                     {P::Log, S::Log}, {P::Exception, S::Exception}};
    // Checking both directions shows that the two mappings are inverses over these five kinds.
    for (const auto& [platform, index] : cases) {
        EXPECT_EQ(SlackLog::FromPlatform(platform), index);
        EXPECT_EQ(SlackLog::ToPlatform(index), platform);
    }
    // The numeric values matter because the type serves as the index into the enable table; the
    // first and last are pinned here.
    EXPECT_EQ(static_cast<int>(S::Error), 0);
    EXPECT_EQ(static_cast<int>(S::Exception), 4);
}

} // namespace
