/*
 * Checks how LoadSettings merges defaults, a settings file and environment variables, and how it
 * reports what it refuses. The environment comes in as a lookup function, so the tests pass a map
 * and do not depend on the variables of the machine. A load yields either settings or an error
 * text, with warnings and a help flag beside them.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace OnlineService {
namespace {

// The returned function owns the map, so it can outlive the call. A missing name gives nullopt,
// which differs from a variable set to an empty text, as in the ADDRESS case below.
EnvLookup FakeEnv(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
}

TEST(Settings, DefaultsAreLoopbackSqliteAndNoOperator) {
    const SettingsLoad load = LoadSettings({}, FakeEnv({{"HOME", "/home/op"}}));
    ASSERT_TRUE(load.settings) << load.error;
    EXPECT_EQ(load.settings->address, "127.0.0.1");
    EXPECT_EQ(load.settings->storage, "sqlite");
    EXPECT_EQ(load.settings->sqliteSync, "normal");
    EXPECT_EQ(load.settings->dataDir, "/home/op/.local/share/wordlace-server");
    EXPECT_TRUE(load.settings->operatorKey.empty());
}

TEST(Settings, EnvironmentOverridesTheFile) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("wordlace-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "server.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(file) << R"({"port": 9000, "address": "0.0.0.0", "operator_key": "from-the-file-0123456789"})";
    // The file holds the operator key, so access is cut to its owner. The test expects no warnings
    // at the end.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const SettingsLoad load = LoadSettings({"--settings", file}, FakeEnv({{"HOME", "/h"}, {"WORDLACE_SERVER_PORT", "9100"}}));
    // Cleaning up comes before the first ASSERT, which would leave the test early and the
    // directory behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(load.settings) << load.error;
    // The port is in both sources and the environment wins with 9100 over 9000. The address and
    // key are in the file alone and must survive.
    EXPECT_EQ(load.settings->port, 9100);
    EXPECT_EQ(load.settings->address, "0.0.0.0");
    EXPECT_EQ(load.settings->operatorKey, "from-the-file-0123456789");
    EXPECT_TRUE(load.warnings.empty());
}

TEST(Settings, BadValuesAreErrors) {
    const std::map<std::string, std::string> cases[] = {
        {{"WORDLACE_SERVER_PORT", "65536"}},
        {{"WORDLACE_SERVER_PORT", "80x"}},
        {{"WORDLACE_SERVER_THREADS", "1"}},
        {{"WORDLACE_SERVER_MAX_BODY", "10"}},
        {{"WORDLACE_SERVER_TOKEN_LIFETIME", "0"}},
        {{"WORDLACE_SERVER_STORAGE", "postgresql"}},
        {{"WORDLACE_SERVER_ADDRESS", ""}},
        {{"WORDLACE_SERVER_SQLITE_SYNC", "off"}},
    };
    for (auto env : cases) {
        // HOME is set as in the tests that succeed, which leaves the bad value as the one thing to
        // refuse.
        env["HOME"] = "/h";
        const SettingsLoad load = LoadSettings({}, FakeEnv(env));
        EXPECT_FALSE(load.settings) << env.begin()->first;
        EXPECT_FALSE(load.error.empty());
    }
    EXPECT_FALSE(LoadSettings({"--port"}, FakeEnv({{"HOME", "/h"}})).settings);
    // Help works with an empty environment, even without HOME.
    EXPECT_TRUE(LoadSettings({"--help"}, FakeEnv({})).help);
}

// With nothing set the count is 64. Setting 128 threads raises it to 128, and an explicit 40
// stands even then.
TEST(Settings, PostgresConnectionsFollowTheThreadsUnlessSet) {
    const struct {
        std::map<std::string, std::string> env;
        int connections;
    } cases[] = {
        {{}, 64},
        {{{"WORDLACE_SERVER_THREADS", "128"}}, 128},
        {{{"WORDLACE_SERVER_THREADS", "128"}, {"WORDLACE_SERVER_POSTGRES_CONNECTIONS", "40"}}, 40},
    };
    for (auto c : cases) {
        c.env["HOME"] = "/h";
        const SettingsLoad load = LoadSettings({}, FakeEnv(c.env));
        ASSERT_TRUE(load.settings) << load.error;
        EXPECT_EQ(load.settings->postgresConnections, c.connections);
    }
    EXPECT_FALSE(LoadSettings({}, FakeEnv({{"HOME", "/h"}, {"WORDLACE_SERVER_POSTGRES_CONNECTIONS", "0"}})).settings);
}

TEST(Settings, ShortOperatorKeyIsWarnedAbout) {
    const SettingsLoad load = LoadSettings({}, FakeEnv({{"HOME", "/h"}, {"WORDLACE_SERVER_OPERATOR_KEY", "q7Zp"}}));
    ASSERT_TRUE(load.settings);
    // Must be an ASSERT, because the next line reads the first warning.
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_EQ(load.warnings[0].find("q7Zp"), std::string::npos) << "the key itself must not be in a warning";
}

} // namespace
} // namespace OnlineService
