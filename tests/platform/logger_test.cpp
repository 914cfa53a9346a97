// The logger's file (stamped lines, the size cap), its listeners, and the
// stack traces that exception lines carry.
#include "platform/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "platform/test_support.h"

namespace {

using Platform::LogType;
using Platform::Logger;
using PlatformTest::ReadAll;
using PlatformTest::TempDir;

// Silences stderr for one test and puts the shared logger back afterwards: no file, stderr on, the
// default handler. As this happens in the destructor, it also runs when an ASSERT leaves the test
// early.
struct QuietLogger {
    QuietLogger() { Logger::SetStderrEnabled(false); }
    ~QuietLogger() {
        Logger::SetLogFile("");
        Logger::SetStderrEnabled(true);
        Logger::ResetHandler();
    }
};

TEST(LoggerFile, LinesCarryTheLocalTimeAndTheirType) {
    QuietLogger quiet;
    TempDir dir;
    Logger::SetLogFile(dir.File("wordlace.log"));
    Debug::LogWarning("disk nearly full");
    const std::string text = ReadAll(dir.File("wordlace.log"));
    // regex_match has to cover the whole text, so this also proves that the file holds exactly one
    // line and ends in a newline.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[Warning\] disk nearly full\n)")))
        << text;
}

TEST(LoggerFile, AFullFileMovesAsideAndTheNextLineStartsANewOne) {
    QuietLogger quiet;
    TempDir dir;
    const std::string path = dir.File("wordlace.log");
    // Stands for the copy left by an earlier session, which the first rotation has to overwrite.
    PlatformTest::WriteAll(path + ".1", "an older run\n");
    Logger::SetLogFile(path, 200);
    // A line takes at least 50 bytes, 23 for the time stamp and 25 for the message among them, so
    // twelve lines pass the cap of 200 several times.
    for (int i = 0; i < 12; ++i) Debug::Log(fmt::format("line {:02} of a long session", i));
    const std::string current = ReadAll(path);
    const std::string previous = ReadAll(path + ".1");
    // The extra 64 bytes leave room for one line, so the check holds whether rotation happens just
    // before or just after the cap is passed.
    EXPECT_LE(current.size(), 200u + 64u);
    EXPECT_EQ(previous.find("an older run"), std::string::npos) << "the older copy is replaced";
    EXPECT_NE(current.find("line 11"), std::string::npos);
    // The lines just before the newest are in one file or the other.
    EXPECT_NE((current + previous).find("line 10"), std::string::npos);
    EXPECT_LE(previous.size(), 200u + 64u);
}

TEST(LoggerFile, ReopeningAFullFileRotatesBeforeTheFirstLine) {
    QuietLogger quiet;
    TempDir dir;
    const std::string path = dir.File("wordlace.log");
    // 300 characters and a newline make 301 bytes, already over the cap of 200 before anything is
    // logged.
    PlatformTest::WriteAll(path, std::string(300, 'x') + "\n");
    Logger::SetLogFile(path, 200);
    Debug::Log("fresh start");
    EXPECT_EQ(ReadAll(path + ".1").size(), 301u);
    EXPECT_NE(ReadAll(path).find("fresh start"), std::string::npos);
}

TEST(LoggerListeners, HearEveryLineAfterTheHandlerUntilRemoved) {
    std::vector<std::string> order;
    // The handler and the listener append to the same vector, so its contents show who was called
    // first. Both hold a reference to it and must be removed before it goes out of scope.
    Logger::SetHandler([&](const std::string& message, const std::string&, LogType) { order.push_back("handler " + message); });
    const uint64_t id = Logger::AddListener(
        [&](const std::string& message, const std::string&, LogType type) {
            order.push_back(fmt::format("listener {} {}", Platform::LogTypeName(type), message));
        });
    Debug::LogError("one");
    // The id returned by AddListener is what identifies the listener here; the handler stays and
    // still hears "two".
    Logger::RemoveListener(id);
    Debug::LogError("two");
    Logger::ResetHandler();
    EXPECT_EQ(order, (std::vector<std::string>{"handler one", "listener Error one", "handler two"}));
}

// Two functions that throw from different places. The message is a parameter, so that one place
// can throw different texts and only the trace is left to compare.
[[noreturn]] void ThrowFromHere(const std::string& message) { throw std::runtime_error(message); }
[[noreturn]] void ThrowFromThere() { throw std::logic_error("elsewhere"); }

struct Captured {
    std::string message;
    std::string trace;
};

// Runs work under RunGuarded, which turns a thrown exception into a log line, and returns what the
// handler received. If work throws nothing, both strings stay empty. The handler refers to the
// local captured, so it is reset before the function returns.
Captured LogOneFailure(const std::function<void()>& work) {
    Captured captured;
    Logger::SetHandler([&](const std::string& message, const std::string& trace, LogType type) {
        if (type == LogType::Exception) captured = {message, trace};
    });
    Platform::RunGuarded("Frame hook failed", work);
    Logger::ResetHandler();
    return captured;
}

TEST(LoggerExceptions, CarryTheTypeAndTheTraceOfTheThrow) {
    std::vector<Captured> same; // one call site, two messages (a vector's loop is not unrolled)
    const std::vector<std::string> messages{"first", "second"};
    for (const std::string& message : messages) same.push_back(LogOneFailure([&] { ThrowFromHere(message); }));
    // Taken only after the loop, since a push_back may move the elements and leave earlier
    // references dangling.
    const Captured& first = same[0];
    const Captured& second = same[1];
    const Captured other = LogOneFailure([] { ThrowFromThere(); });
    // The message is built from the guard's label, the exception's type and its what() text.
    EXPECT_EQ(first.message, "Frame hook failed: std::runtime_error: first");
    EXPECT_EQ(other.message, "Frame hook failed: std::logic_error: elsewhere");
    ASSERT_FALSE(first.trace.empty());
    EXPECT_NE(first.trace.find("  at "), std::string::npos) << first.trace;
    // The traces must match although the messages differ, so the text of an exception has no part
    // in its trace.
    EXPECT_EQ(first.trace, second.trace) << "the same place throws the same trace";
    EXPECT_NE(first.trace, other.trace);
}

TEST(LoggerExceptions, ANonStandardThrowIsNamedToo) {
    const Captured captured = LogOneFailure([] { throw 42; });
    // An int has no what(), so the line ends after the type name.
    EXPECT_EQ(captured.message, "Frame hook failed: int");
}

} // namespace
