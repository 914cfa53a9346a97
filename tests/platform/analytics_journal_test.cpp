// The analytics journal: one JSON line per event, written off the caller's
// thread and kept whole; batch uploads that keep what failed for the next try.
#include "platform/analytics_journal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/http_listener.h"
#include "platform/json.h"
#include "platform/local_clock.h"
#include "platform/test_support.h"

namespace {

using Platform::AnalyticsIdentity;
using Platform::AnalyticsJournal;
using Platform::AnalyticsJournalOptions;
using Platform::OrderedJson;
using PlatformTest::HttpListener;
using PlatformTest::ReadAll;
using PlatformTest::TempDir;

// Parses the journal line by line. A broken line fails the test through EXPECT but reading goes
// on, so the rest is still checked; the broken line is left out, and the returned size falls short
// as well.
std::vector<OrderedJson> Lines(const std::string& path) {
    std::vector<OrderedJson> lines;
    std::istringstream in(ReadAll(path));
    std::string line;
    while (std::getline(in, line)) {
        auto parsed = Platform::ParseJson(line);
        EXPECT_TRUE(parsed) << "not a whole JSON line: " << line;
        if (parsed) lines.push_back(*parsed);
    }
    return lines;
}

// The clock is set so that the time written into a line can be compared exactly. It is shared by
// the whole process, hence the return to system time in TearDown.
class AnalyticsJournalTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::LocalClock::SetNow({2026, 12, 24, 9, 30, 0}, true); }
    void TearDown() override { Platform::LocalClock::UseSystemTime(); }

    // A batch of 1000 lines and an interval of an hour keep the journal from uploading by itself
    // after a few events, so a test decides with Flush when a request goes out.
    AnalyticsJournalOptions Options(std::string url = "") {
        AnalyticsJournalOptions options;
        options.path = dir_.File("analytics.jsonl");
        options.uploadUrl = std::move(url);
        // The journal asks for the identity through this callback, so a test can sign a user in
        // while the journal lives. It captures the fixture, which must therefore outlive the
        // journal.
        options.identity = [this] { return identity_; };
        options.batchLines = 1000;
        options.uploadEvery = std::chrono::hours(1);
        return options;
    }
    std::string Journal() const { return dir_.File("analytics.jsonl"); }

    TempDir dir_;
    AnalyticsIdentity identity_;
};

TEST_F(AnalyticsJournalTest, EachEventIsOneLineWithItsParametersTimeAndUser) {
    {
        AnalyticsJournal journal(Options());
        journal.LogEvent("funnel_init_1");
        // Signing in after the first event shows that the user is taken when an event is logged:
        // the first line has no "user" key at all, the later ones carry u-17.
        identity_.userId = "u-17";
        journal.LogEvent("stage_result_start", {{"stage", std::string("s1_5x5_1")}});
        journal.LogEvent("earn_virtual_currency", {{"virtual_currency_name", std::string("CASH")}, {"value", 30LL}});
    } // destruction writes what is queued
    const auto lines = Lines(Journal());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (OrderedJson{{"name", "funnel_init_1"}, {"parameters", OrderedJson::object()},
                                     {"time", "2026-12-24T09:30:00"}}));
    EXPECT_EQ(lines[1]["parameters"], (OrderedJson{{"stage", "s1_5x5_1"}}));
    EXPECT_EQ(lines[1]["user"], "u-17");
    EXPECT_EQ(lines[2]["parameters"]["value"], 30);
}

// Collection is judged when an event is logged, not when it is written: "dropped" stays out
// although collection is on again before the journal closes. The line already in the file must
// survive the opening.
TEST_F(AnalyticsJournalTest, ANewRunAppendsAndDisabledCollectionWritesNothing) {
    PlatformTest::WriteAll(Journal(), "{\"name\":\"earlier\"}\n");
    {
        AnalyticsJournal journal(Options());
        journal.SetCollectionEnabled(false);
        journal.LogEvent("dropped");
        journal.SetCollectionEnabled(true);
        journal.LogEvent("kept");
    }
    const auto lines = Lines(Journal());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "earlier");
    EXPECT_EQ(lines[1]["name"], "kept");
}

// Some 400 KB of text is queued without a pause. A lost event would show in the count, a torn or
// interleaved one in the parse.
TEST_F(AnalyticsJournalTest, ManyEventsFromAFrameStayWholeLines) {
    {
        AnalyticsJournal journal(Options());
        for (int i = 0; i < 2000; ++i) journal.LogEvent("hint", {{"stage", std::string(200, 'a' + i % 26)}});
    }
    EXPECT_EQ(Lines(Journal()).size(), 2000u);
}

TEST_F(AnalyticsJournalTest, UploadsABatchWithTheTokenAndSendsItOnce) {
    HttpListener server;
    identity_ = {"u-1", "token-abc"};
    AnalyticsJournal journal(Options(server.Url("/events")));
    journal.LogEvent("stage_result_start", {{"stage", std::string("s1_5x5_1")}});
    journal.LogEvent("stage_result_success", {{"stage", std::string("s1_5x5_1")}});
    journal.Flush();
    // The second Flush finds nothing left to send, so the server still has just one request.
    journal.Flush();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/events");
    EXPECT_EQ(received[0].Header("Authorization"), "Bearer token-abc");
    const auto body = Platform::ParseJson(received[0].body);
    ASSERT_TRUE(body);
    ASSERT_EQ((*body)["events"].size(), 2u);
    EXPECT_EQ((*body)["events"][1]["name"], "stage_result_success");
    EXPECT_EQ((*body)["events"][1]["user"], "u-1");
}

// Flush tries again right after a 503 without waiting for the interval. The kept event goes out
// ahead of the newer one, in a single request.
TEST_F(AnalyticsJournalTest, AFailedUploadKeepsTheBatchForTheNextTry) {
    HttpListener server;
    server.SetStatus(503);
    identity_ = {"u-1", "token-abc"};
    AnalyticsJournal journal(Options(server.Url("/events")));
    journal.LogEvent("first");
    journal.Flush();
    server.SetStatus(200);
    journal.LogEvent("second");
    journal.Flush();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2u);
    const auto retry = Platform::ParseJson(received[1].body);
    ASSERT_TRUE(retry);
    ASSERT_EQ((*retry)["events"].size(), 2u);
    EXPECT_EQ((*retry)["events"][0]["name"], "first");
}

// 400 and 413 condemn the batch itself, so sending it again can't help. The other answers, and no
// answer at all, may pass with time or a new token, so the lines stay in the file.
TEST_F(AnalyticsJournalTest, ABatchTheServerWillNeverTakeIsDroppedWithOneLoggedLineAndOthersAreKept) {
    const struct {
        int status; // 0: nothing listens
        bool dropped;
    } cases[] = {{400, true}, {413, true}, {500, false}, {503, false}, {429, false}, {401, false}, {0, false}};
    identity_ = {"u-1", "token-abc"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HttpListener server;
        server.SetStatus(c.status);
        AnalyticsJournalOptions options = Options(c.status == 0 ? "http://127.0.0.1:1/events" : server.Url("/events"));
        // A file for each status, so that lines kept by one case don't turn up in the next one's
        // upload.
        options.path = dir_.File("analytics-" + std::to_string(c.status) + ".jsonl");
        PlatformTest::LogRecorder log;
        {
            // The inner scope ends this journal before the next opens the same file; what it kept
            // can reach the next run only through the disk.
            AnalyticsJournal journal(options);
            journal.LogEvent("first");
            journal.LogEvent("second");
            journal.Flush();
        }
        size_t dropLines = 0;
        // Each match adds 1. Two events were logged, yet one line is expected, as the report is
        // per batch and not per event.
        for (const auto& line : log.lines) dropLines += line.message.find("dropped") != std::string::npos;
        EXPECT_EQ(dropLines, c.dropped ? 1u : 0u);
        EXPECT_EQ(log.Count(Platform::LogType::Error), c.dropped ? 1u : 0u);

        // The next run, the server taking everything: only what was not dropped goes.
        server.SetStatus(200);
        options.uploadUrl = server.Url("/events");
        AnalyticsJournal next(options);
        next.LogEvent("third");
        next.Flush();
        // For most cases the listener already holds the refused request of the first run, so the
        // new one is the last in the list.
        const auto received = server.Received();
        ASSERT_FALSE(received.empty());
        const auto body = Platform::ParseJson(received.back().body);
        ASSERT_TRUE(body);
        std::vector<std::string> names;
        for (const auto& event : (*body)["events"]) names.push_back(event["name"]);
        const std::vector<std::string> expected =
            c.dropped ? std::vector<std::string>{"third"} : std::vector<std::string>{"first", "second", "third"};
        EXPECT_EQ(names, expected);
        next.Flush();
        EXPECT_EQ(server.Received().size(), received.size()) << "nothing sent twice";
    }
}

// Batches stay well within the service's largest body (1 MB by default):
// one it refused as too large would be dropped.
TEST_F(AnalyticsJournalTest, LargeEventsGoInSeveralBatchesEachWithinHalfAMegabyte) {
    HttpListener server;
    identity_ = {"u-1", "token-abc"};
    AnalyticsJournal journal(Options(server.Url("/events")));
    // About 1.2 MB in all, which at half a megabyte a batch needs at least three requests. The
    // fourth Flush below is to spare, and the 520 KB limit leaves some room above 512.
    for (int i = 0; i < 300; ++i) journal.LogEvent("e" + std::to_string(i), {{"text", std::string(4000, 'x')}});
    for (int i = 0; i < 4; ++i) journal.Flush();
    std::vector<std::string> names;
    for (const auto& request : server.Received()) {
        EXPECT_LE(request.body.size(), 520u * 1024);
        const auto body = Platform::ParseJson(request.body);
        ASSERT_TRUE(body);
        for (const auto& event : (*body)["events"]) names.push_back(event["name"]);
    }
    EXPECT_GE(server.Received().size(), 3u);
    ASSERT_EQ(names.size(), 300u) << "every event sent once";
    for (int i = 0; i < 300; ++i) EXPECT_EQ(names[static_cast<size_t>(i)], "e" + std::to_string(i));
}

// A wait the server asked for binds Flush too, unlike a plain failure. Both events then go in one
// request, in the order they were logged.
TEST_F(AnalyticsJournalTest, TooManyRequestsKeepsTheBatchAndWaitsAsLongAsTheServerAsks) {
    HttpListener server;
    server.SetStatus(429);
    server.SetHeader("Retry-After", "1");
    identity_ = {"u-1", "token-abc"};
    AnalyticsJournal journal(Options(server.Url("/events")));
    journal.LogEvent("first");
    journal.Flush();
    ASSERT_EQ(server.Received().size(), 1u);
    server.SetStatus(200);
    // Without this the 200 answer would carry Retry-After as well.
    server.ClearHeaders();
    journal.LogEvent("second");
    journal.Flush(); // within the second the server asked for: not sent
    EXPECT_EQ(server.Received().size(), 1u);
    // A real sleep, 100 ms longer than the second asked for, so that the wait has surely run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    journal.Flush();
    journal.Flush();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2u);
    const auto retry = Platform::ParseJson(received[1].body);
    ASSERT_TRUE(retry);
    ASSERT_EQ((*retry)["events"].size(), 2u);
    EXPECT_EQ((*retry)["events"][0]["name"], "first");
    EXPECT_EQ((*retry)["events"][1]["name"], "second");
}

TEST_F(AnalyticsJournalTest, AfterAFailedUploadNewEventsDoNotRetryAtOnce) {
    HttpListener server;
    server.SetStatus(429); // without Retry-After: the upload interval holds
    identity_ = {"u-1", "token-abc"};
    AnalyticsJournalOptions options = Options(server.Url("/events"));
    // Each event is now a full batch, so logging alone starts an upload and Flush isn't needed.
    options.batchLines = 1;
    AnalyticsJournal journal(options);
    journal.LogEvent("first"); // a full batch: sent at once
    ASSERT_EQ(server.WaitFor(1).size(), 1u);
    for (int i = 0; i < 5; ++i) journal.LogEvent("more");
    // Waits up to 300 ms for a second request that must not come. With an interval of an hour, the
    // five new events have to stay queued.
    EXPECT_EQ(server.WaitFor(2, std::chrono::milliseconds(300)).size(), 1u) << "each new event retried the upload";
}

// With nobody signed in, Flush sends nothing but the line stays on disk. The next journal on the
// same file sends it together with its own event, under the token of the user signed in by then.
TEST_F(AnalyticsJournalTest, WithoutASignedInUserTheLinesWaitAndAreSentLater) {
    HttpListener server;
    {
        AnalyticsJournal journal(Options(server.Url("/events")));
        journal.LogEvent("funnel_init_1");
        journal.Flush();
    }
    EXPECT_TRUE(server.Received().empty());
    identity_ = {"u-9", "token-9"};
    AnalyticsJournal next(Options(server.Url("/events")));
    next.LogEvent("funnel_init_2");
    next.Flush();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Platform::ParseJson(received[0].body).value()["events"].size(), 2u);
}

// The broken line ends in a newline, so the event appended after it starts on a line of its own.
// The upload holds "ok" and "after", and the skipped line is reported as a single error.
TEST_F(AnalyticsJournalTest, ADamagedLineIsSkippedAndDoesNotHoldUpTheRest) {
    HttpListener server;
    PlatformTest::WriteAll(Journal(), "{\"name\":\"ok\"}\n{\"name\": broken\n");
    identity_ = {"u-1", "t"};
    PlatformTest::LogRecorder log;
    AnalyticsJournal journal(Options(server.Url("/events")));
    journal.LogEvent("after");
    journal.Flush();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    const auto events = Platform::ParseJson(received[0].body).value()["events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["name"], "after");
    EXPECT_EQ(log.Count(Platform::LogType::Error), 1u);
}

} // namespace
