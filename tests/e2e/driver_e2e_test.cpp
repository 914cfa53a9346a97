// The automation driver as a test sees it: the real binary, one command a
// line, one answer a line. The demo scene is asked for by name (--scene), so
// these tests do not depend on the game's own start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "e2e/driver_process.h"
#include "platform/capture.h"
#include "platform/json.h"

namespace E2E {
namespace {

// Each test gets a fresh fixture and so its own process, which is why the click counter can be
// expected to begin at 0 every time.
class DemoDriver : public ::testing::Test {
protected:
    DriverProcess app{{"--scene", "demo"}};
};

// The bare name and the path reach the same button, so the count goes on from 1 to 2. Texts are
// answered as JSON strings, hence the escaped quotes in the expected answers.
TEST_F(DemoDriver, TapAButtonAndReadTheChangedText) {
    ASSERT_TRUE(app.running());
    ExpectConversation(app, {
        {"text m_Count", "\"Clicks: 0\""},
        {"tap OnCount", "ok"},
        {"text m_Count", "\"Clicks: 1\""},
        {"tap Demo/OnCount", "ok"},
        {"text m_Count", "\"Clicks: 2\""},
    });
    EXPECT_EQ(app.Quit(), 0);
}

// A tap needs a name that fits exactly one node, while find lists every match. The end of a path
// is enough to tell two nodes apart: OnPopup/Label picks Demo/OnPopup/Label. A failed command is
// answered with one error line and the next one is still served.
TEST_F(DemoDriver, ADuplicatedNameIsFoundTwiceAndCannotBeTapped) {
    ExpectConversation(app, {
        {"find Label", R"(["Demo/OnCount/Label","Demo/OnPopup/Label"])"},
        {"tap Label", R"(error: 'Label' is ambiguous: ["Demo/OnCount/Label","Demo/OnPopup/Label"])"},
        // The driver goes on, and a path picks one of them.
        {"text OnPopup/Label", "\"Popup\""},
        {"tap Nowhere", "error: no node 'Nowhere'"},
        {"jump", "error: unknown command 'jump'"},
        {"active Demo", "true"},
    });
}

TEST_F(DemoDriver, TreeOfASubtreeIsOneJsonLine) {
    const std::string answer = app.Ask("tree Panel");
    const auto tree = Platform::ParseJson(answer);
    ASSERT_TRUE(tree.has_value()) << answer;
    EXPECT_EQ((*tree)["name"], "Panel");
    EXPECT_EQ((*tree)["active"], true);
    ASSERT_EQ((*tree)["children"].size(), 2u);
    EXPECT_EQ((*tree)["children"][0]["name"], "Title");
    EXPECT_EQ((*tree)["children"][1]["name"], "m_Scripts");
    EXPECT_NE((*tree)["children"][1]["text"].get<std::string>().find("십자말풀이"), std::string::npos);
    // A hidden popup can still be asked for; its tree reports it as inactive.
    const auto popup = Platform::ParseJson(app.Ask("tree PopupDemo"));
    ASSERT_TRUE(popup.has_value());
    EXPECT_EQ((*popup)["active"], false);
}

TEST_F(DemoDriver, ShotWritesAPngThatIsNotBlank) {
    const std::string file = app.dataDir() + "/demo.png";
    EXPECT_EQ(app.Ask("shot " + file), "ok");
    const auto image = Platform::ReadPng(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 1280);
    std::set<uint32_t> colours;
    // Takes the pixels as packed red, green and blue bytes and joins each three into one number,
    // so 255, 128, 0 becomes 0xFF8000. The bound i + 2 keeps the last read inside the buffer. A
    // picture of one colour would leave a single entry in the set.
    for (size_t i = 0; i + 2 < image->pixels.size(); i += 3) {
        colours.insert(image->pixels[i] << 16 | image->pixels[i + 1] << 8 | image->pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 100u);
    EXPECT_EQ(app.Ask("shot /no/such/dir/x.png"), "error: cannot write '/no/such/dir/x.png'");
}

// A tap on the covered button still answers "ok", so "ok" does not prove that a button reacted;
// the unchanged count does. The popup keeps its active state until its hide animation ends, and
// only then does the same tap count, giving 1 and not 2.
TEST_F(DemoDriver, APopupBlocksWhatIsBeneathUntilClosed) {
    ExpectConversation(app, {
        {"tap OnPopup", "ok"},
        {"active PopupDemo", "true"},
        {"tap OnCount", "ok"},
        {"text m_Count", "\"Clicks: 0\""},
        {"tap OnClose", "ok"},
        {"active PopupDemo", "true"},  // the hide animation runs 0.3 s
        {"wait 0.3", "ok"},
        {"active PopupDemo", "false"},
        {"tap OnCount", "ok"},
        {"text m_Count", "\"Clicks: 1\""},
    });
}

// The last part of the path is the item's index in the list. An index without a node gives an
// empty list from find, not an error.
TEST_F(DemoDriver, ListRowsAreReachedByTheirItemIndex) {
    ExpectConversation(app, {
        {"text m_List/Content/3", "\"Row 3\""},
        {"tap m_List/Content/3", "ok"},
        {"text m_Count", "\"Row 3 tapped\""},
        {"find m_List/Content/150", "[]"},
    });
}

TEST(DriverRuns, PrefsSurviveARestartInTheSameDataDir) {
    // Lives outside the block because the second run needs the path after the first driver is
    // gone.
    std::string dir;
    {
        DriverProcess first({"--scene", "demo"});
        dir = first.dataDir();
        EXPECT_EQ(first.Ask("pref set Wordlace.Hint int 7"), "ok");
        // The value holds a space: everything after the type belongs to it, not only the next
        // word.
        EXPECT_EQ(first.Ask("pref set Wordlace.Name text 김 철수"), "ok");
        EXPECT_EQ(first.Ask("pref set Driver.Gone int 5"), "ok");
        EXPECT_EQ(first.Ask("pref delete Driver.Gone"), "ok");
        EXPECT_EQ(first.Ask("pref get Driver.Gone"), "null");
        // Keep the directory: the second run opens the same store.
        std::filesystem::copy(dir, dir + "-kept", std::filesystem::copy_options::recursive);
        // The copy above is taken before this quit, so the second run proves that set and delete
        // had reached the disk while the game was still running, not just at its exit.
        EXPECT_EQ(first.Quit(), 0);
    }
    DriverProcess second({"--scene", "demo"}, dir + "-kept");
    EXPECT_EQ(second.Ask("pref get Wordlace.Hint"), "7");
    EXPECT_EQ(second.Ask("pref get Wordlace.Name"), "\"김 철수\"");
    EXPECT_EQ(second.Ask("pref get Driver.Gone"), "null") << "deleted, not written back";
    EXPECT_EQ(second.Quit(), 0);
    std::filesystem::remove_all(dir + "-kept");
}

TEST(DriverRuns, AScriptFromAFileRunsToItsEnd) {
    // The comment and the empty line give no answer, so three commands make exactly three lines of
    // output. There is no quit in the script: its end alone ends the run, with status 0.
    const RunResult r = RunWordlace({"--headless", "--scene", "demo", "--script", "-", "--data-dir",
                                     std::filesystem::temp_directory_path().string() + "/wordlace-e2e-script"},
                                    "# a comment gets no answer\n\ntap OnCount\ntext m_Count\nframes 3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ok\n\"Clicks: 1\"\nok\n");
    std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wordlace-e2e-script");
}

TEST(DriverRuns, HelpListsTheOptions) {
    const RunResult r = RunWordlace({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--script", "--data-dir", "--now", "--scene", "--size", "--help"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

// One failing command line. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores; says is a piece of the expected error, not all of it.
struct BadStart {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class BadStarts : public ::testing::TestWithParam<BadStart> {};

TEST_P(BadStarts, FailWithOneClearLine) {
    // No display at all: the window cannot open, and says so in one line.
    const RunResult r = RunWordlace(GetParam().args, {},
                                    {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                                     {"SDL_VIDEODRIVER", std::string("x11")}});
    EXPECT_NE(r.status, 0);
    // Exactly one line end: an empty error output fails here, and so does a message followed by a
    // usage text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

// The two size cases cover different mistakes: a well-formed size that is too small, and a good
// size with letters after it, which must not be read as 1600x1000.
INSTANTIATE_TEST_SUITE_P(DriverRuns, BadStarts, ::testing::Values(
    BadStart{"no_display", {}, "cannot open a window"},
    BadStart{"headless_without_script", {"--headless"}, "--headless needs --script"},
    BadStart{"unknown_option", {"--fly"}, "unknown option '--fly'"},
    BadStart{"bad_now", {"--headless", "--script", "-", "--now", "tomorrow"}, "--now wants a date-time"},
    BadStart{"missing_script", {"--headless", "--script", "/no/such/script"}, "cannot read the script"},
    BadStart{"size_too_small", {"--headless", "--script", "-", "--size", "100x100"}, "--size wants WIDTHxHEIGHT"},
    BadStart{"size_not_a_size", {"--headless", "--script", "-", "--size", "1600x1000px"}, "--size wants WIDTHxHEIGHT"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace E2E
