/*
 * Tests that build node trees from JSON scene files. A file is parsed, or loaded by path, then
 * instantiated under the root. Controllers are found by the name they were registered under and
 * receive a SceneBinder, with which their constructors connect fields to nodes. A LogRecorder
 * catches what is logged on the way: sound files must log nothing, while broken ones must name the
 * scene or the faulty part. Registration has to come before Instantiate, but may come after the
 * file is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/grid_layout.h"
#include "platform/scene_file.h"
#include "platform/text.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// The fixture folder comes from a macro that the build has to define as a string literal.
std::string Fixture(const std::string& name) { return PlatformTest::ReadAll(std::string(WORDLACE_FIXTURES) + "/scenes/" + name); }

// Binds a few fields the way the game's controllers do.
class Probe : public Component {
public:
    // Binding happens in the constructor, while the component is being added, so the nodes it
    // looks for must exist by then. BIND_FIELD uses the field's own name as the node name: m_Title
    // is bound to the node "m_Title".
    explicit Probe(SceneBinder& binder) {
        BIND_FIELD(binder, m_Title);
        BIND_FIELD(binder, m_Cells);
        // Copied out so that the test can read the count after Instantiate has returned, when it
        // no longer has the binder at hand.
        errors = binder.errorCount();
    }
    Text* m_Title = nullptr;
    std::vector<Image*> m_Cells;
    int errors = 0;
};

// The same, with a field the scene does not have.
class ProbeWithMissingField : public Component {
public:
    explicit ProbeWithMissingField(SceneBinder& binder) {
        BIND_FIELD(binder, m_Title);
        BIND_FIELD(binder, m_HintCount);
    }
    Text* m_Title = nullptr;
    Text* m_HintCount = nullptr;
};

class SceneFiles : public SceneFixture {};

TEST_F(SceneFiles, PrefabsRepeatsAndOverridesBuildTheTree) {
    SceneFile::RegisterController("Probe", [](Node& n, SceneBinder& b) { return n.AddComponent<Probe>(b); });
    PlatformTest::LogRecorder log;
    auto file = SceneFile::Parse(Fixture("prefabs.json"), "fixture");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), "prefabs");
    Node* board = file->Instantiate(Root());
    ASSERT_NE(board, nullptr);
    // The message after << is evaluated only when the check fails, that is when there is at least
    // one line, so lines[0] is not read from an empty list.
    EXPECT_EQ(log.lines.size(), 0u) << log.lines[0].message;

    // repeat: the copies are named by index, as an array field's elements.
    Node* cells = board->Find("m_Cells");
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->childCount(), 3u);
    EXPECT_EQ(cells->GetChild(2)->name(), "2");
    EXPECT_NE(cells->GetChild(0)->Find("Badge"), nullptr);
    // The layout sits on the container, beside the repeated children and not on one of them.
    EXPECT_NE(cells->GetComponent<GridLayout>(), nullptr);

    // An override keeps the prefab's other members and appends children.
    Node* special = board->Find("Special");
    ASSERT_NE(special, nullptr);
    const Text* text = special->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "S");
    EXPECT_FLOAT_EQ(text->size(), 40);
    // The prefab's own child comes first and the override's child after it; an override doesn't
    // replace the child list.
    ASSERT_EQ(special->childCount(), 2u);
    EXPECT_EQ(special->GetChild(0)->name(), "Badge");
    EXPECT_EQ(special->GetChild(1)->name(), "Extra");
    EXPECT_EQ(special->anchoredPosition(), (Vector2{100, 0}));
    EXPECT_FALSE(board->Find("Hidden/Inside")->activeInHierarchy());

    // The controller was made after the tree and bound its fields.
    const Probe* probe = board->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->errors, 0);
    ASSERT_NE(probe->m_Title, nullptr);
    EXPECT_EQ(probe->m_Title->text(), "Title");
    // A vector field gathers the children of the node with its name, here the three repeated
    // copies, each through its Image.
    EXPECT_EQ(probe->m_Cells.size(), 3u);
}

TEST_F(SceneFiles, APrefabInstantiatesAnyNumberOfTimes) {
    auto file = SceneFile::Parse(Fixture("prefabs.json"), "fixture");
    ASSERT_NE(file, nullptr);
    Node* first = file->InstantiatePrefab("Cell", Root(), "one");
    Node* second = file->InstantiatePrefab("Cell", Root(), "two");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each instance gets its own components, so changing the text of one cell leaves the other
    // alone.
    EXPECT_NE(first->GetComponent<Text>(), second->GetComponent<Text>());
    EXPECT_EQ(Root().childCount(), 2u);
    // Without a parent argument the cell is built outside the scene tree, so its parent is null.
    auto free = file->InstantiatePrefab("Cell");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->parent(), nullptr);
}

TEST_F(SceneFiles, AMissingFieldNamesTheSceneAndTheField) {
    // The name "Probe" is also registered by another test with another class. When both run in one
    // process, this registration has to take the earlier one's place.
    SceneFile::RegisterController("Probe", [](Node& n, SceneBinder& b) { return n.AddComponent<ProbeWithMissingField>(b); });
    PlatformTest::LogRecorder log;
    auto file = SceneFile::Parse(Fixture("prefabs.json"), "fixture");
    ASSERT_NE(file, nullptr);
    Node* board = file->Instantiate(Root());
    ASSERT_NE(board, nullptr);
    // An assertion rather than an expectation, because the lines below read lines[0].
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    const std::string& message = log.lines[0].message;
    EXPECT_NE(message.find("Scene 'prefabs'"), std::string::npos) << message;
    EXPECT_NE(message.find("m_HintCount"), std::string::npos) << message;
    // A failed field costs neither the component nor the fields that were found: the controller is
    // still on the board with its title bound.
    EXPECT_NE(board->GetComponent<ProbeWithMissingField>()->m_Title, nullptr);
}

TEST_F(SceneFiles, AFieldWhoseNodeLacksTheComponentIsAnError) {
    PlatformTest::LogRecorder log;
    Node* screen = Root().AddChild("Screen");
    screen->AddChild("m_Question");  // no Text on it
    // A binder made by hand, without a file. The last argument is the scene name that the error
    // message must show.
    SceneBinder binder(*screen, *screen, "ingame");
    // The variable has to bear the node's name, since BIND_FIELD takes the name to look for from
    // it.
    Text* m_Question = nullptr;
    BIND_FIELD(binder, m_Question);
    // The node exists but has no Text, so the pointer stays null, one error is counted, and the
    // message names the component type that was wanted.
    EXPECT_EQ(m_Question, nullptr);
    EXPECT_EQ(binder.errorCount(), 1);
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.lines[0].message.find("Scene 'ingame'"), std::string::npos);
    EXPECT_NE(log.lines[0].message.find("Text"), std::string::npos) << log.lines[0].message;
}

struct BadCase {
    const char* file;
    bool parses;           // Parse gives a file (its tree may still be partly wrong)
    LogType level;         // the kind of line that tells about it
    const char* mentions;  // a part of that line
};

class BadSceneFiles : public SceneFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFiles, AreLoggedWithTheSceneNameAndBuildWhatIsSound) {
    const BadCase& c = GetParam();
    SCOPED_TRACE(c.file);
    PlatformTest::LogRecorder log;
    auto file = SceneFile::Parse(Fixture(c.file), c.file);
    // Compares both ways: a file that should be refused must give null, and one that should parse
    // must not.
    ASSERT_EQ(file != nullptr, c.parses);
    if (file) {
        Node* root = file->Instantiate(Root());
        ASSERT_NE(root, nullptr);
        EXPECT_NE(root->Find("Kept"), nullptr) << "the sound part of the file is still built";
    }
    // Looks for one line with the right level and text. Other lines may be logged too, since one
    // mistake in a file can lead to several complaints.
    bool found = false;
    for (const auto& line : log.lines) {
        if (line.type == c.level && line.message.find(c.mentions) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "no " << LogTypeName(c.level) << " mentioning " << c.mentions;
}

// The scene name in a message, such as 'rootless', needn't match the file name. The two cases of
// prefabs that contain themselves must end with an error instead of recursing without end.
INSTANTIATE_TEST_SUITE_P(SceneFiles, BadSceneFiles, ::testing::Values(
    BadCase{"not_json_bad.json", false, LogType::Error, "not a JSON object"},
    BadCase{"root_not_object_bad.json", false, LogType::Error, "Scene 'rootless'"},
    BadCase{"prefab_missing_bad.json", true, LogType::Error, "no prefab 'Nowhere'"},
    BadCase{"prefab_cycle_bad.json", true, LogType::Error, "Scene 'cycle'"},
    BadCase{"prefab_in_own_children_bad.json", true, LogType::Error, "prefabs nest too deep"},
    BadCase{"repeat_bad.json", true, LogType::Error, "'repeat'"},
    BadCase{"unnamed_bad.json", true, LogType::Error, "without a \"name\""},
    BadCase{"wrong_types_bad.json", true, LogType::Warning, "Scene 'types': node 'Root/Kept'"},
    BadCase{"controller_unknown_bad.json", true, LogType::Error, "NoSuchController"}),
    [](const auto& info) {
        // The part before the dot serves as the test name, because GoogleTest accepts only
        // letters, digits and underscores there.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST_F(SceneFiles, TheShippedDemoSceneLoadsWithoutAComplaint) {
    PlatformTest::LogRecorder log;
    auto file = SceneFile::Load("scenes/demo");
    ASSERT_NE(file, nullptr);
    // A plain Behaviour under the controller's name lets the scene build without the real
    // controller, so what is checked is the file itself and not the binding of fields.
    SceneFile::RegisterController("DemoScene", [](Node& n, SceneBinder&) { return n.AddComponent<Behaviour>(); });
    ASSERT_NE(file->Instantiate(Root()), nullptr);
    // A line of whatever level fails the test, warnings included.
    for (const auto& line : log.lines) ADD_FAILURE() << line.message;
}

TEST_F(SceneFiles, AMissingFileIsAnErrorNamingIt) {
    PlatformTest::LogRecorder log;
    EXPECT_EQ(SceneFile::Load("scenes/no_such_scene"), nullptr);
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.lines[0].message.find("scenes/no_such_scene"), std::string::npos);
}

} // namespace
} // namespace SceneTest
