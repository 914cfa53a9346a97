// The driver's commands, in process: lookup rules, answers and errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/activity_log.h"
#include "platform/driver.h"
#include "platform/frame_clock.h"
#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/text.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// Holds the scene that the answers are measured against. Scene, preferences and activity log live
// outside the driver, so they carry over from one Ask() to the next within a test, and TearDown
// has to undo them.
class DriverCommands : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure here makes gtest skip the test body, so no command runs against a store
        // that did not open.
        ASSERT_TRUE(Prefs::Open(dir_.File("prefs.sqlite")));
        ActivityLog::Enable(true);
        // Title/OnPlay, Title/Label; Popup/OnPlay (inactive); Shop/Label; Replay/OnStageReplay/2
        Node* title = Place(Root(), "Title", {0, 0, 720, 1280});
        Node* play = Place(*title, "OnPlay", {100, 100, 200, 100});
        Paint(*play, Color::White());
        play->AddComponent<Button>()->onClick.AddListener([this] { ++plays_; });
        TextDef label;
        label.text = "<color=#ff0000>Play</color>";
        Place(*play, "Label", {100, 100, 200, 100})->AddComponent<Text>(label);
        Node* popup = Place(Root(), "Popup", {0, 0, 720, 1280});
        popup->SetActive(false);
        // This node's own flag is left alone; it counts as inactive through its parent, which is
        // why the tree answer shows active false for both.
        Place(*popup, "OnPlay", {0, 0, 10, 10});
        // This Label has no Text component. It is here so that the bare name matches two active
        // nodes and is refused as ambiguous.
        Place(Root(), "Shop", {0, 0, 10, 10})->AddChild("Label");
        // The slash is part of the name, so a lookup that merely split the line into path steps
        // would miss this node.
        Node* replay = Place(*title, "OnStageReplay/2", {400, 400, 100, 100});
        Paint(*replay, Color::White());
        replay->AddComponent<Button>()->onClick.AddListener([this] { ++replays_; });
    }
    // Undoes SetUp in reverse order, so that neither the log switch nor the open store outlasts
    // the test.
    void TearDown() override {
        ActivityLog::Enable(false);
        Prefs::Close();
        SceneFixture::TearDown();
    }

    // Makes a new Driver for the line, so whatever one command leaves for the next must live
    // outside the driver. One trailing newline is cut: "ok\n" becomes "ok". A comment line prints
    // nothing, and the empty check keeps back() from being called on an empty string.
    std::string Ask(const std::string& line) {
        std::ostringstream out;
        Driver driver(*backend_, out);
        driver.Execute(line);
        std::string answer = out.str();
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }

    PlatformTest::TempDir dir_;
    int plays_ = 0;
    int replays_ = 0;
};

struct AnswerCase {
    const char* name;
    const char* command;
    const char* answer;
};

class DriverAnswers : public DriverCommands, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DriverAnswers, AnswerOneLine) { EXPECT_EQ(Ask(GetParam().command), GetParam().answer); }

// The rows together give the lookup rule. OnPlay matches two nodes but one is active, so tap takes
// that one; Label matches two active nodes, so tap refuses and lists both paths. A path to an
// inactive node does find it: tap then refuses it as not active, while active simply answers
// false.
INSTANTIATE_TEST_SUITE_P(Driver, DriverAnswers, ::testing::Values(
    AnswerCase{"find_lists_active_and_inactive", "find OnPlay", R"(["Title/OnPlay","Popup/OnPlay"])"},
    AnswerCase{"find_nothing", "find Nope", "[]"},
    AnswerCase{"tap_missing", "tap Nope", "error: no node 'Nope'"},
    AnswerCase{"tap_prefers_the_active_one", "tap OnPlay", "ok"},
    AnswerCase{"tap_ambiguous", "tap Label", R"(error: 'Label' is ambiguous: ["Title/OnPlay/Label","Shop/Label"])"},
    AnswerCase{"path_narrows", "text Title/OnPlay/Label", R"("<color=#ff0000>Play</color>")"},
    AnswerCase{"text_under_the_node", "text OnPlay", R"("<color=#ff0000>Play</color>")"},
    AnswerCase{"tap_inactive", "tap Popup/OnPlay", "error: 'Popup/OnPlay' is not active (Popup/OnPlay)"},
    AnswerCase{"active_of_inactive", "active Popup", "false"},
    AnswerCase{"active_of_active", "active Title/OnPlay", "true"},
    AnswerCase{"absolute_path", "active /Popup/OnPlay", "false"},
    AnswerCase{"name_with_slash", "tap OnStageReplay/2", "ok"},
    AnswerCase{"no_text", "text Popup", "error: no text at or under 'Popup'"},
    AnswerCase{"tree_of_subtree", "tree Popup", R"({"name":"Popup","active":false,"children":[{"name":"OnPlay","active":false}]})"},
    AnswerCase{"unknown_command", "dance now", "error: unknown command 'dance'"},
    AnswerCase{"frames_needs_number", "frames many", "error: frames needs a number >= 0"},
    AnswerCase{"unknown_key", "key f13", "error: unknown key 'f13'"},
    AnswerCase{"key_back", "key back", "ok"},
    AnswerCase{"pref_absent", "pref get Nothing", "null"},
    AnswerCase{"pref_bad_int", "pref set Cash int lots", "error: not an int: 'lots'"},
    AnswerCase{"clock_bad", "clock set yesterday", "error: not a date-time: 'yesterday'"},
    AnswerCase{"nothing_played", "played", "[]"},
    AnswerCase{"inline_comment", "active Popup  # is it?", "false"},
    AnswerCase{"comment_line", "# just a note", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverCommands, TapClicksTheButtonAndSteppingIsByFrames) {
    const int64_t before = Time::frameCount();
    EXPECT_EQ(Ask("tap Title/OnPlay"), "ok");
    EXPECT_EQ(plays_, 1);
    EXPECT_EQ(Time::frameCount() - before, 2);  // down, then up
    EXPECT_EQ(Ask("tap OnStageReplay/2"), "ok");
    EXPECT_EQ(replays_, 1);
    EXPECT_EQ(Ask("frames 10"), "ok");
    // Two taps at 2 frames and 10 more: 2 + 2 + 10 = 14.
    EXPECT_EQ(Time::frameCount() - before, 14);
    EXPECT_EQ(Ask("wait 1"), "ok");
    // One second adds 60 frames, 14 + 60 = 74, so a fixture frame lasts 1/60 s.
    EXPECT_EQ(Time::frameCount() - before, 74);
}

// Both commands answer ok although no button clicks: the answer says that the pointer event went
// in, not that it had an effect.
TEST_F(DriverCommands, PressHereReleaseThereIsNoClick) {
    EXPECT_EQ(Ask("press Title/OnPlay"), "ok");
    EXPECT_EQ(Ask("release OnStageReplay/2"), "ok");
    EXPECT_EQ(plays_, 0);
    EXPECT_EQ(replays_, 0);
}

TEST_F(DriverCommands, PrefsGoToTheStoreWithTheirKind) {
    EXPECT_EQ(Ask("pref set Wordlace.Cash int 1500"), "ok");
    // Read past the driver, to show that the value was stored as an int and not as the text
    // "1500".
    EXPECT_EQ(Prefs::GetInt("Wordlace.Cash"), 1500);
    EXPECT_EQ(Ask("pref get Wordlace.Cash"), "1500");
    // The value of a text preference runs to the end of the line, so # does not start a comment
    // here as it does after "active Popup".
    EXPECT_EQ(Ask("pref set Wordlace.Name text Kim # not a comment"), "ok");
    EXPECT_EQ(Ask("pref get Wordlace.Name"), R"("Kim # not a comment")");
}

TEST_F(DriverCommands, ClockCommandsMoveTheLocalClock) {
    EXPECT_EQ(Ask("clock set 2026-12-22T22:59:30"), "ok");
    // 22:59:30 plus 60 seconds is 23:00:30, which carries into both the minute and the hour.
    EXPECT_EQ(Ask("clock advance 60"), "ok");
    const DateTime now = LocalClock::Now();
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 0);
}

TEST_F(DriverCommands, PlayedAndOpenedEmptyOnceRead) {
    ActivityLog::SoundPlayed("sfx/TaskDone2");
    ActivityLog::SoundPlayed("sfx/DM-CGS-36");
    ActivityLog::LinkOpened("mailto:help@example.com");
    EXPECT_EQ(Ask("played"), R"(["sfx/TaskDone2","sfx/DM-CGS-36"])");
    // Reading empties the list of sounds but not the list of links, which still has its entry
    // below.
    EXPECT_EQ(Ask("played"), "[]");
    EXPECT_EQ(Ask("opened"), R"(["mailto:help@example.com"])");
}

TEST_F(DriverCommands, QuitStopsTheRun) {
    std::istringstream script("find OnPlay\nquit\nfind OnPlay\n");
    std::ostringstream out;
    // Ask() would not do here, since quit() has to be read from the same Driver that ran the
    // script. The second find leaves no output.
    Driver driver(*backend_, out);
    EXPECT_EQ(driver.Run(script), 0);
    EXPECT_TRUE(driver.quit());
    EXPECT_EQ(out.str(), "[\"Title/OnPlay\",\"Popup/OnPlay\"]\nok\n");
}

} // namespace
} // namespace SceneTest
