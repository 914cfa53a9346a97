// The binary's settings: --help, the settings file, the environment.
#include "api_fixture.h"

#include <fstream>

namespace ServerTest {
namespace {

class SettingsTest : public ApiTest {
protected:
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. The same name overwrites the earlier file.
    std::string WriteSettings(const std::string& text, const std::string& name = "server.json") {
        const std::string file = store_->Dir() + "/" + name;
        std::ofstream(file) << text;
        return file;
    }
    // Runs a second, short-lived process beside the fixture's server. Its stdout lands in
    // `output`, its stderr in help.log.
    int Help(std::string* output) {
        const Env env = store_->ServerEnv();
        return RunProgram({SERVER_BINARY, "--help"}, store_->Dir() + "/help.log", &env, output);
    }
};

TEST_F(SettingsTest, HelpListsEverySetting) {
    std::string help;
    ASSERT_EQ(Help(&help), 0);
    for (const char* name : {"WORDLACE_SERVER_ADDRESS", "WORDLACE_SERVER_PORT", "WORDLACE_SERVER_DATA_DIR", "WORDLACE_SERVER_OPERATOR_KEY",
                             "WORDLACE_SERVER_STORAGE", "WORDLACE_SERVER_POSTGRES_URL", "WORDLACE_SERVER_SETTINGS"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

TEST_F(SettingsTest, FileIsReadAndTheEnvironmentWins) {
    // Start takes over the pid, so the running server has to be stopped first.
    server_.Stop();
    const std::string file = WriteSettings(R"({"operator_key": "key-from-the-settings-file-123", "token_lifetime": 77})");
    Env env = store_->ServerEnv();
    env["WORDLACE_SERVER_SETTINGS"] = file;
    ASSERT_TRUE(server_.Start(env, store_->Dir() + "/file.log")) << server_.Log();
    EXPECT_EQ(nlohmann::json::parse(server_.Call("POST", "/auth/anonymous").body)["expires_in"], 77);
    EXPECT_EQ(server_.Call("GET", "/.json", "Operator key-from-the-settings-file-123").status, 200);
    server_.Stop();

    // The file still says 77, so an answer of 55 shows that the variable overrides it. Settings
    // are given at start, hence the restart.
    env["WORDLACE_SERVER_TOKEN_LIFETIME"] = "55";
    ASSERT_TRUE(server_.Start(env, store_->Dir() + "/file.log")) << server_.Log();
    EXPECT_EQ(nlohmann::json::parse(server_.Call("POST", "/auth/anonymous").body)["expires_in"], 55);
}

TEST_F(SettingsTest, BadSettingsStopTheStartWithAMessage) {
    server_.Stop();
    // Each message is a piece of text the log must contain. The whole table is built before the
    // first run, so the two settings files need different names.
    const struct {
        Env env;
        std::string message;
    } cases[] = {
        {{{"WORDLACE_SERVER_PORT", "http"}}, "WORDLACE_SERVER_PORT"},
        {{{"WORDLACE_SERVER_STORAGE", "mongodb"}}, "sqlite or postgresql"},
        {{{"WORDLACE_SERVER_STORAGE", "postgresql"}, {"WORDLACE_SERVER_POSTGRES_URL", ""}}, "WORDLACE_SERVER_POSTGRES_URL"},
        {{{"WORDLACE_SERVER_SETTINGS", WriteSettings(R"({"prot": 80})", "typo.json")}}, "unknown setting"},
        {{{"WORDLACE_SERVER_SETTINGS", WriteSettings("{not json", "broken.json")}}, "not a JSON object"},
        {{{"WORDLACE_SERVER_SETTINGS", store_->Dir() + "/missing.json"}}, "cannot read"},
    };
    for (const auto& c : cases) {
        Env env = store_->ServerEnv();
        // Drops the storage choice of the test run, so that each case adds its own values to the
        // same base.
        env.erase("WORDLACE_SERVER_STORAGE");
        env.erase("WORDLACE_SERVER_POSTGRES_URL");
        for (const auto& [name, value] : c.env) {
            env[name] = value;
        }
        const std::string log = store_->Dir() + "/bad.log";
        // RunProgram appends, so without emptying the log an earlier case's message could satisfy
        // this one.
        std::ofstream(log, std::ios::trunc).close();
        // RunProgram waits for the exit, so the binary must give up by itself. Status 2 sets a
        // refused setting apart from 127, a failed exec, and -1, death by a signal.
        EXPECT_EQ(RunProgram({SERVER_BINARY}, log, &env), 2) << c.message;
        EXPECT_NE(ReadFile(log).find(c.message), std::string::npos) << ReadFile(log);
    }
}

} // namespace
} // namespace ServerTest
