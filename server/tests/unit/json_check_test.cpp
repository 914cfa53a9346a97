// Request bodies from the fixture corpus: good_*.json must pass, bad_*.json
// (broken UTF-8, broken syntax) must be refused.
#include "json_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace OnlineService {
namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(JsonCheck, FixtureCorpus) {
    int good = 0;
    int bad = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SERVER_FIXTURES "/json")) {
        const std::string name = entry.path().filename().string();
        const JsonVerdict verdict = CheckJson(Read(entry.path())).verdict;
        if (name.starts_with("good_")) {
            EXPECT_EQ(verdict, JsonVerdict::Ok) << name;
            ++good;
        } else if (name.starts_with("bad_")) {
            EXPECT_EQ(verdict, JsonVerdict::NotJson) << name;
            ++bad;
        }
    }
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
}

TEST(JsonCheck, DepthLimitAndTopLevelKind) {
    const struct {
        std::string text;
        JsonVerdict verdict;
        bool isNull;
        bool isObject;
    } cases[] = {
        {std::string(64, '[') + std::string(64, ']'), JsonVerdict::Ok, false, false},
        {std::string(65, '[') + std::string(65, ']'), JsonVerdict::TooDeep, false, false},
        {std::string(1000000, '['), JsonVerdict::TooDeep, false, false},
        {" null ", JsonVerdict::Ok, true, false},
        {R"({"a":null})", JsonVerdict::Ok, false, true},
        {"[null]", JsonVerdict::Ok, false, false},
        {"", JsonVerdict::NotJson, false, false},
    };
    for (const auto& c : cases) {
        const JsonCheck check = CheckJson(c.text);
        EXPECT_EQ(check.verdict, c.verdict) << c.text.substr(0, 20);
        if (check.verdict == JsonVerdict::Ok) {
            EXPECT_EQ(check.isNull, c.isNull) << c.text;
            EXPECT_EQ(check.isObject, c.isObject) << c.text;
        }
    }
}

} // namespace
} // namespace OnlineService
