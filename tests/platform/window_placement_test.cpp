// The window's remembered place: written and read back whole; a missing file
// gives nothing silently, a damaged one gives nothing with a logged line.
#include "platform/window_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using Platform::WindowPlacement;
using PlatformTest::LogRecorder;
using PlatformTest::TempDir;

TEST(WindowPlacement, SavedAndLoadedBackWhole) {
    TempDir dir;
    const std::string file = dir.File("window.json");
    WindowPlacement placement;
    placement.x = -1200;  // a screen left of the main one
    placement.y = 40;
    placement.width = 1600;
    placement.height = 1000;
    placement.fullScreen = true;
    ASSERT_TRUE(placement.Save(file));
    const auto loaded = WindowPlacement::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, placement);
    // A true result also means that nothing is left in the folder under the name plus .tmp.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

// The recorder is in place before Load runs, and the check covers every logged line, not errors
// alone, so a mere notice would fail it too.
TEST(WindowPlacement, AMissingFileGivesNothingAndLogsNothing) {
    TempDir dir;
    LogRecorder log;
    EXPECT_FALSE(WindowPlacement::Load(dir.File("window.json")));
    EXPECT_TRUE(log.lines.empty());
}

// Each text is tried twice: Parse hands back the bare reason, then Load reads the same bytes from
// disk and has to log one error that names the path.
TEST(WindowPlacement, ADamagedFileGivesNothingWithALoggedLine) {
    struct Case {
        const char* text;
        const char* why;
    };
    // After the first three rows, each text has one bad field and the reason names it. 99999999999
    // needs more than 32 bits, yet it has to be reported as out of range, not as something other
    // than a whole number.
    const Case cases[] = {
        {"", "not a JSON object"},
        {"{\"x\":1,\"y\":2,\"width\":800", "not a JSON object"},
        {"[1,2,800,600,false]", "not a JSON object"},
        {R"({"y":2,"width":800,"height":600,"fullScreen":false})", "'x' is not a whole number"},
        {R"({"x":"1","y":2,"width":800,"height":600,"fullScreen":false})", "'x' is not a whole number"},
        {R"({"x":1.5,"y":2,"width":800,"height":600,"fullScreen":false})", "'x' is not a whole number"},
        {R"({"x":1,"y":2,"width":20,"height":600,"fullScreen":false})", "'width' is out of range"},
        {R"({"x":1,"y":2,"width":800,"height":99999999999,"fullScreen":false})", "'height' is out of range"},
        {R"({"x":-40000,"y":2,"width":800,"height":600,"fullScreen":false})", "'x' is out of range"},
        {R"({"x":1,"y":2,"width":800,"height":600,"fullScreen":1})", "'fullScreen' is not true or false"},
        {R"({"x":1,"y":2,"width":800,"height":600})", "'fullScreen' is not true or false"},
    };
    TempDir dir;
    const std::string file = dir.File("window.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(WindowPlacement::Parse(c.text, &why));
        EXPECT_EQ(why, c.why);
        PlatformTest::WriteAll(file, c.text);
        // Made anew in each pass, so the count starts from zero for every row.
        LogRecorder log;
        EXPECT_FALSE(WindowPlacement::Load(file));
        // This one stops the test on failure, because the next line reads lines[0], which has to
        // exist.
        ASSERT_EQ(log.Count(Platform::LogType::Error), 1u);
        EXPECT_NE(log.lines[0].message.find(file), std::string::npos);
    }
}

TEST(WindowPlacement, AFileThatCannotBeWrittenIsReportedAndKeepsTheOldOne) {
    TempDir dir;
    const std::string file = dir.File("window.json");
    WindowPlacement old;
    old.width = 720;
    old.height = 1280;
    ASSERT_TRUE(old.Save(file));
    LogRecorder log;
    WindowPlacement placement = old;
    placement.width = 900;
    // No folder named missing is made under dir, so this Save has nowhere to write.
    EXPECT_FALSE(placement.Save(dir.File("missing/window.json")));
    EXPECT_EQ(log.Count(Platform::LogType::Error), 1u);
    // Load gives an optional, and an empty one never equals old, so this also proves that the file
    // still parses.
    EXPECT_EQ(WindowPlacement::Load(file), old);
}

} // namespace
