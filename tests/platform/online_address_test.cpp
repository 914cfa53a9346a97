// What may go into the online service's addresses, the account file, and
// the snapshot read from an answer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/online_account.h"
#include "platform/online_address.h"
#include "platform/online_services.h"
#include "platform/test_support.h"

namespace {

TEST(OnlineAddress, OnlyHttpsOrLoopbackHttpServiceAddresses) {
    // Plain http passes only for this machine: localhost, [::1] and addresses beginning with 127.
    // The name 127.0.0.1.example.org merely looks like one and can lead anywhere. Even with https,
    // a user and password, a query, a port that is not a number and an empty host are refused.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://wordlace.example.org/", true},
        {"https://wordlace.example.org:8443/db/", true},
        {"http://127.0.0.1:8765/", true},
        {"http://127.1.2.3/", true},
        {"http://localhost:99/", true},
        {"http://[::1]:8765/", true},
        {"http://wordlace.example.org/", false},  // tokens in clear over a network
        {"http://127.0.0.1.example.org/", false},
        {"http://10.0.0.1:8765/", false},
        {"https://user:pw@wordlace.example.org/", false},
        {"https://wordlace.example.org/?x=1", false},
        {"https://wordlace.example.org:http/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https:///", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::IsAllowedServiceUrl(c.url), c.allowed) << c.url;
}

TEST(OnlineAddress, PathsFromOutsideCannotLeaveTheirPlace) {
    // Letters, digits, hyphens and underscores are accepted, with single slashes between segments.
    EXPECT_TRUE(Platform::IsSafePath("messages/u-1_A/m20261222-x"));
    EXPECT_TRUE(Platform::IsSafePathSegment(std::string(128, 'a')));
    // Empty segments are refused at the start, middle and end. Dots are refused altogether, which
    // rules out both ".." and a ".json" ending, and so are percent signs, so an encoded ".." does
    // not pass either.
    for (const char* bad : {"", "users/", "/users/a", "users//a", "users/..", "users/a.json", "users/a?x=1",
                            "users/a#b", "users/a b", "users/%2e%2e", "users/ä"}) {
        EXPECT_FALSE(Platform::IsSafePath(bad)) << bad;
    }
    // A segment may have up to 128 characters; 129 is one too many.
    EXPECT_FALSE(Platform::IsSafePathSegment(std::string(129, 'a')));
}

TEST(OnlineAccount, KeptOwnerOnlyReadBackAndADamagedFileIsSetAside) {
    PlatformTest::TempDir dir;
    PlatformTest::LogRecorder log;
    const std::string file = dir.File("online_account.json");
    // A missing file simply means that there is no account yet.
    EXPECT_FALSE(Platform::OnlineAccount::Load(file));

    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // braces.
    ASSERT_TRUE((Platform::OnlineAccount{"uid-1", "secret"}.Save(file)));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto account = Platform::OnlineAccount::Load(file);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->uid, "uid-1");
    EXPECT_EQ(account->refresh, "secret");

    // In turn: text that is not JSON, a uid that could not be a path segment, a missing refresh
    // member, and a uid that is a number instead of a text.
    for (const char* damaged : {"garbage", R"({"uid":"../x","refresh":"r"})", R"({"uid":"u"})", R"({"uid":5,"refresh":"r"})"}) {
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before Load reads them.
        std::ofstream(file, std::ios::trunc) << damaged;
        EXPECT_FALSE(Platform::OnlineAccount::Load(file)) << damaged;
        EXPECT_TRUE(std::filesystem::exists(file + ".damaged")) << damaged;
        // The file is moved, not copied. The stream of the next round creates it again, and the
        // next damaged copy has to replace the one already there.
        EXPECT_FALSE(std::filesystem::exists(file)) << damaged;
    }
    // The secret never reaches the log.
    for (const auto& line : log.lines) EXPECT_EQ(line.message.find("secret"), std::string::npos) << line.message;
}

TEST(DataSnapshot, ChildrenInMemberOrderWithTheirRawJson) {
    const auto shot = Platform::DataSnapshot::FromJson(
        "u", nlohmann::ordered_json::parse(R"({"zeta":{"type":1,"msg":"코인"},"alpha":null,"mid":[1,2]})"));
    EXPECT_EQ(shot.key, "u");
    // A null member still counts as a child, so "alpha" is listed between the other two.
    ASSERT_EQ(shot.children.size(), 3u);
    EXPECT_EQ(shot.children[0].key, "zeta");
    EXPECT_EQ(shot.children[0].rawJson, R"({"type":1,"msg":"코인"})");
    EXPECT_EQ(shot.children[0].children.size(), 2u);
    EXPECT_EQ(shot.children[1].key, "alpha");
    // JSON null is represented by an absent rawJson, not by the text "null".
    EXPECT_FALSE(shot.children[1].rawJson);
    EXPECT_EQ(shot.children[2].rawJson, "[1,2]");
    // Only the members of an object become children; an array keeps its elements in rawJson alone.
    EXPECT_TRUE(shot.children[2].children.empty());
    // The nullptr converts to a JSON null, so the snapshot as a whole follows the same rule as a
    // null child.
    EXPECT_FALSE(Platform::DataSnapshot::FromJson("empty", nullptr).rawJson);
}

} // namespace
