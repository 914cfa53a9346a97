// Base of the HTTP tests: a fresh store and a running server per test.
#pragma once

#include "server_process.h"
#include "test_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace ServerTest {

// Gives each test a store and a server process of its own, so no data passes from one test to
// another. SetUp creates the store, skips the test if there is none, and otherwise starts the
// server with the store's settings, this operator key and whatever a derived fixture adds. Tests
// then sign in for accounts and send requests through the short wrappers.
inline constexpr const char* kOperatorKey = "test-operator-key-5f2a9c81d7e04b36";

struct Account {
    std::string uid;
    std::string token;
    std::string refresh;
    std::string Bearer() const { return "Bearer " + token; }
};

inline std::string OperatorAuth() { return std::string("Operator ") + kOperatorKey; }

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string skip;
        store_ = TestStore::Fresh(&skip);
        if (!store_) {
            GTEST_SKIP() << skip;
        }
        StartServer();
    }

    // Extra settings on top of the store's and the operator key.
    virtual Env ExtraEnv() const { return {}; }

    void StartServer() {
        Env env = store_->ServerEnv();
        env["WORDLACE_SERVER_OPERATOR_KEY"] = kOperatorKey;
        env["WORDLACE_SERVER_SENSITIVE_DIR"] = SERVER_SENSITIVE_DIR;
        // Applied last, so a derived fixture can also override the settings above.
        for (const auto& [name, value] : ExtraEnv()) {
            env[name] = value;
        }
        ASSERT_TRUE(server_.Start(env, store_->Dir() + "/server.log")) << server_.Log();
    }

    Account SignIn() {
        const Answer answer = server_.Call("POST", "/auth/anonymous");
        EXPECT_EQ(answer.status, 200) << answer.body;
        const auto json = nlohmann::json::parse(answer.body, nullptr, false);
        // An unusable answer records a failure and gives an empty account instead of throwing.
        if (!json.is_object() || !json.contains("uid")) {
            ADD_FAILURE() << "sign-in answered " << answer.body;
            return {};
        }
        return {json["uid"], json["token"], json["refresh"]};
    }

    Answer Get(const std::string& path, const std::string& auth = "") const { return server_.Call("GET", path, auth); }
    Answer Put(const std::string& path, const std::string& body, const std::string& auth = "") const {
        return server_.Call("PUT", path, auth, body);
    }
    Answer Delete(const std::string& path, const std::string& auth = "") const { return server_.Call("DELETE", path, auth); }
    Answer Post(const std::string& path, const std::string& body, const std::string& auth = "") const {
        return server_.Call("POST", path, auth, body);
    }

    // Declared before the server and therefore destroyed after it, so the store outlives the
    // process that uses it.
    std::unique_ptr<TestStore> store_;
    ServerProcess server_;
};

} // namespace ServerTest
