/*
 * Checks that ParseTreePath normalises good paths, refuses bad ones with a reason, and that a
 * parsed path can name its ancestors and children.
 */
#include "tree_path.h"

#include <gtest/gtest.h>

namespace OnlineService {
namespace {

// One slash at either end is dropped, and both "" and "/" mean the root with no segments. A
// segment may have 128 characters, and the next test refuses 129.
TEST(TreePath, AcceptsPlainPaths) {
    const struct {
        std::string in;
        std::string text;
        std::size_t depth;
    } cases[] = {
        {"users/abc_DEF-09", "users/abc_DEF-09", 2},
        {"/messages/u1/m1/", "messages/u1/m1", 3},
        {"", "", 0},
        {"/", "", 0},
        {std::string(128, 'x'), std::string(128, 'x'), 1},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto path = ParseTreePath(c.in, &reason);
        ASSERT_TRUE(path) << c.in << ": " << reason;
        EXPECT_EQ(path->text, c.text);
        EXPECT_EQ(path->segments.size(), c.depth);
    }
}

TEST(TreePath, RefusesWhatCouldEscapeOrConfuse) {
    std::string deep;
    for (int i = 0; i < 33; ++i) {
        deep += "/a";
    }
    // The explicit length of 9 keeps the zero byte inside the string, which would otherwise end at
    // "users/a".
    const std::string refused[] = {
        "users/..", "users/../x", "./users", "users//x", "//", "users/a b", "users/a.b", "users/a%2e", std::string("users/a\0b", 9),
        "users/\xc3\xa9", "users/a\\b", "users/" + std::string(129, 'x'), deep, std::string(513, 'a'),
    };
    for (const auto& in : refused) {
        std::string reason;
        EXPECT_FALSE(ParseTreePath(in, &reason)) << in;
        EXPECT_FALSE(reason.empty()) << in;
    }
}

TEST(TreePath, AncestorsAndChildren) {
    const auto path = ParseTreePath("messages/u1/m1", nullptr);
    ASSERT_TRUE(path);
    // The list runs from the top down and ends with the path itself.
    EXPECT_EQ(path->SelfAndAncestors(), (std::vector<std::string>{"messages", "messages/u1", "messages/u1/m1"}));
    EXPECT_EQ(path->Child("x").text, "messages/u1/m1/x");
    // A child of the root gets no leading slash.
    EXPECT_EQ(ParseTreePath("", nullptr)->Child("config").text, "config");
}

} // namespace
} // namespace OnlineService
