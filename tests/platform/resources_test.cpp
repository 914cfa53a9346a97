/*
 * Looks up and loads fixture files through a list of root folders. That list is static state, so
 * the fixture sets it again before each test and a test may replace it freely. Find turns a path
 * into a file name, and the loaders are checked by content.
 */
#include "platform/resources.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using Platform::LogType;
using Platform::Resources;

const std::string kAssets = std::string(WORDLACE_FIXTURES) + "/platform/assets";
const std::string kOverride = std::string(WORDLACE_FIXTURES) + "/platform/assets_override";

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetRoots({kAssets}); }
};

TEST_F(ResourcesTest, FindsAFileByPathWithOrWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"text/level/season1_5x5_1", "/text/level/season1_5x5_1.txt"},
        {"text/level/season1_5x5_1.txt", "/text/level/season1_5x5_1.txt"},
        {"sound/sfx/drum_2", "/sound/sfx/drum_2.ogg"},
        {"texture/icon", "/texture/icon"},
        {"text/Systems1.2", "/text/Systems1.2.json"}, // a dot inside the name is not the extension
    };
    for (const auto& [path, file] : cases) {
        const std::optional<std::string> found = Resources::Find(path);
        ASSERT_TRUE(found.has_value()) << path;
        EXPECT_EQ(*found, kAssets + file);
    }
}

TEST_F(ResourcesTest, MissingAndEscapingPathsAreNotFound) {
    // The recorder separates two kinds of failure: the first four paths are plain misses and log
    // nothing, the next four are refused with one error each.
    PlatformTest::LogRecorder log;
    for (const char* path : {"text/level/season1_5x5_2", "text/level/season1", "sound/sfx", "text/greeting.tx"})
        EXPECT_FALSE(Resources::Find(path).has_value()) << path;
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    for (const char* path : {"../assets_override/text/greeting", "/etc/hostname", "text/../../platform/assets/texture/icon", ""})
        EXPECT_FALSE(Resources::Find(path).has_value()) << path;
    EXPECT_EQ(log.Count(LogType::Error), 4u);
}

TEST_F(ResourcesTest, LoadsTextWithoutAByteOrderMarkAndBytesAsTheyAre) {
    EXPECT_EQ(Resources::LoadText("text/greeting"), "hello\tworld\n");
    EXPECT_EQ(Resources::LoadText("text/level/season1_5x5_1"), "row1\nrow2\n");
    const auto bytes = Resources::LoadBytes("sound/sfx/drum_2");
    ASSERT_TRUE(bytes.has_value());
    // The expected bytes are listed one by one because they include a zero, which would end a C
    // string.
    EXPECT_EQ(*bytes, (std::vector<unsigned char>{'O', 'g', 'g', 'S', 0, 2}));
    EXPECT_FALSE(Resources::LoadText("text/none").has_value());
}

TEST_F(ResourcesTest, EarlierRootsWin) {
    // The greeting exists under both roots, so the order decides; the level text is still the one
    // from kAssets.
    Resources::SetRoots({kOverride, kAssets});
    EXPECT_EQ(Resources::LoadText("text/greeting"), "first root\n");
    EXPECT_EQ(Resources::LoadText("text/level/season1_5x5_1"), "row1\nrow2\n");
    EXPECT_EQ(Resources::Roots().size(), 2u);
}

} // namespace
