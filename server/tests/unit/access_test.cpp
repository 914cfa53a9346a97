/*
 * Puts the access rules through a table of caller, verb, path and expected answer. Each path goes
 * through ParseTreePath first, and Allowed judges the parsed result.
 */
#include "access.h"

#include <gtest/gtest.h>

namespace OnlineService {
namespace {

TEST(Access, RulesByRoleVerbAndPath) {
    const Caller alice{Role::User, "alice"};
    const Caller nobody{};
    // An operator has no name here and still passes on another user's message and on the root
    // path.
    const Caller op{Role::Operator, ""};
    const struct {
        Caller caller;
        Verb verb;
        const char* path;
        bool allowed;
    } cases[] = {
        {alice, Verb::Read, "users/alice", true},
        {alice, Verb::Write, "users/alice", true},
        {alice, Verb::Remove, "users/alice/cash", true},
        {alice, Verb::Read, "messages/alice", true},
        {alice, Verb::Remove, "messages/alice/m1", true},
        {alice, Verb::Write, "messages/alice/m1", false},
        {alice, Verb::Read, "users/bob", false},
        {alice, Verb::Write, "users/bob", false},
        {alice, Verb::Read, "users/alicex", false},
        {alice, Verb::Read, "users", false},
        {alice, Verb::Read, "", false},
        {alice, Verb::Read, "config/alice", false},
        {alice, Verb::Write, "alice/users", false},
        {nobody, Verb::Read, "users/alice", false},
        {Caller{Role::User, ""}, Verb::Read, "users", false},
        {op, Verb::Write, "messages/bob/m1", true},
        {op, Verb::Read, "", true},
    };
    // The empty path parses to the root, so its rows test the rule and not the parser. A path that
    // failed to parse has to stop the test, because the next check dereferences it.
    for (const auto& c : cases) {
        const auto path = ParseTreePath(c.path, nullptr);
        ASSERT_TRUE(path) << c.path;
        EXPECT_EQ(Allowed(c.caller, c.verb, *path), c.allowed) << c.path << " verb " << static_cast<int>(c.verb);
    }
}

} // namespace
} // namespace OnlineService
