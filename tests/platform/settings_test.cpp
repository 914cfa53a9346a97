/*
 * Checks how a setting is looked up by name when it comes from a JSON file, from the environment,
 * or from nowhere. Settings is reached through static calls, so the fixture points it at a known
 * file and clears the overriding variable before each test. A test may then switch to another
 * file. Log recorders show which bad inputs are reported and how often.
 */
#include "platform/settings.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Platform::LogType;
using Platform::Settings;

const std::string kSettings = std::string(WORDLACE_FIXTURES) + "/platform/settings/";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A value inherited from the shell would win over the fixture file and break the file
        // cases.
        unsetenv("WORDLACE_DATABASE_URL");
        Settings::SetFile(kSettings + "settings.json");
    }
    void TearDown() override {
        unsetenv("WORDLACE_DATABASE_URL");
        Settings::SetFile("");
    }
};

TEST_F(SettingsTest, ReadsMembersOfTheFileAsText) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"database_url", "http://127.0.0.1:9/db"},
        {"advert_test_device", "42"},
        {"flag", "true"},
        {"missing", std::nullopt},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(Settings::Get(name), value) << name;
    EXPECT_EQ(Settings::GetOr("missing", "fallback"), "fallback");
}

TEST_F(SettingsTest, TheEnvironmentWinsOverTheFile) {
    setenv("WORDLACE_DATABASE_URL", "http://127.0.0.1:8/other", 1);
    EXPECT_EQ(Settings::Get("database_url"), "http://127.0.0.1:8/other");
}

TEST_F(SettingsTest, AnObjectValueIsIgnoredWithAWarningThatNamesOnlyTheSetting) {
    PlatformTest::LogRecorder log;
    EXPECT_FALSE(Settings::Get("nested").has_value());
    // Fatal on purpose, because the next lines index the first recorded line.
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.lines[0].message.find("nested"), std::string::npos);
    EXPECT_EQ(log.lines[0].message.find("\"a\""), std::string::npos);
}

TEST_F(SettingsTest, AFileThatIsNotAnObjectGivesNoSettingsAndOneError) {
    PlatformTest::LogRecorder log;
    Settings::SetFile(kSettings + "not_object.json");
    EXPECT_FALSE(Settings::Get("database_url").has_value());
    EXPECT_FALSE(Settings::Get("flag").has_value());
    // Two lookups but one error: a bad file is reported once, not per lookup.
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(SettingsTest, NoFileMeansNoSettingsAndNoError) {
    PlatformTest::LogRecorder log;
    Settings::SetFile(kSettings + "absent.json");
    EXPECT_FALSE(Settings::Get("database_url").has_value());
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
