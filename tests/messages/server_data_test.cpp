// The message store: reading a snapshot, ordering, expiry, the cache file,
// and forgetting a message whose removal was confirmed.
#include <gtest/gtest.h>

#include "data/data_test_support.h"
#include "messages/server_data.h"
#include "platform/paths.h"

namespace {

using Platform::DataSnapshot;
using Server::Data::Message;
using Server::Data::ServerData;

// Each pair is a child's key and its raw JSON text, kept in the given order and not checked, so
// broken input can be passed on purpose.
DataSnapshot Inbox(std::vector<std::pair<std::string, std::string>> children) {
    DataSnapshot shot{"user-1", "{}", {}};
    for (auto& [key, raw] : children) shot.children.push_back({key, raw, {}});
    return shot;
}

// Keeps the store's order, so one comparison checks both which messages are listed and how they
// are sorted.
std::vector<std::string> Ids(const ServerData& store) {
    std::vector<std::string> ids;
    for (const Message& m : store.messageList) ids.push_back(m.id);
    return ids;
}

class MessageStore : public DataTest::DataLayerTest {
protected:
    ServerData store_;
};

// Of the nine children three stay, with types 1, 2 and 4. Types 0, 7 and -1 go, as do unfinished
// JSON, null and an array, and none of them stops the rest from being read.
TEST_F(MessageStore, ParseKeepsListedTypesInTextOrderOfTmWithTheKeyAsId) {
    store_.messageList.push_back(Message{});  // replaced, not added to
    store_.Parse(Inbox({
        {"late", R"({"type":1,"msg":"b","tm":"2026-12-22 10:00:00","expire_day":7,"cash":100,"id":"ignored"})"},
        // "2026-12-3" sorts after "2026-12-22" as text although it is earlier.
        {"text-order", R"({"type":2,"tm":"2026-12-3 09:00:00","url":"https://example.org/x"})"},
        {"early", R"({"type":4,"tm":"2026-12-01 08:00:00"})"},
        {"none", R"({"type":0,"tm":"2026-12-01 08:00:00"})"},
        {"too-big", R"({"type":7,"tm":"2026-12-01 08:00:00"})"},
        {"negative", R"({"type":-1,"tm":"2026-12-01 08:00:00"})"},
        {"broken", R"({"type":1,)"},
        {"empty", "null"},
        {"array", "[1,2]"},
    }));
    EXPECT_EQ(Ids(store_), (std::vector<std::string>{"early", "late", "text-order"}));
    // Index 1 is the child keyed "late"; the id inside its JSON loses to the key.
    const Message& late = store_.messageList[1];
    EXPECT_EQ(late.cash, 100);
    EXPECT_EQ(late.expire_day, 7);
    EXPECT_EQ(late.hint, 0);  // absent members read as 0
    EXPECT_EQ(late.accept, "");
    // A refused type is logged with its value, and the count of kept messages is logged too.
    EXPECT_EQ(LinesContaining("msgType - 0"), 1u);
    EXPECT_EQ(LinesContaining("msgType - 7"), 1u);
    EXPECT_EQ(LinesContaining("messageList - 3"), 1u);
}

// A message is due once tm plus expire_day is no later than now. b-due-now reaches 12-22 10:00:00
// exactly and goes, while f-second-left is due one second later and stays. d-negative falls due on
// 12-21 at 12:00, before now, although its tm lies ahead. e-future has no days to add but its tm
// is still to come.
TEST_F(MessageStore, RemoveExpiredMsgDropsWhatIsDueOrUnreadableAndReturnsTheIdsInOrder) {
    // now is 2026-12-22 10:00:00
    store_.Parse(Inbox({
        {"a-fresh", R"({"type":1,"tm":"2026-12-21 10:00:00","expire_day":7})"},
        {"b-due-now", R"({"type":1,"tm":"2026-12-15 10:00:00","expire_day":7})"},
        {"c-unreadable", R"({"type":1,"tm":"someday","expire_day":7})"},
        {"d-negative", R"({"type":1,"tm":"2026-12-22 12:00:00","expire_day":-1})"},
        {"e-future", R"({"type":1,"tm":"2026-12-23 10:00:00","expire_day":0})"},
        {"f-second-left", R"({"type":1,"tm":"2026-12-15 10:00:01","expire_day":7})"},
    }));
    // Text order of tm: b, f, a, d, e; "someday" sorts last.
    EXPECT_EQ(store_.RemoveExpiredMsg(), (std::vector<std::string>{"b-due-now", "d-negative", "c-unreadable"}));
    EXPECT_EQ(Ids(store_), (std::vector<std::string>{"f-second-left", "a-fresh", "e-future"}));
}

TEST_F(MessageStore, FindGivesWhatAcceptanceNeedsAndRemoveForgetsOnlyThatMessage) {
    // These tm values are no dates, yet Parse keeps the messages; an unreadable tm matters only to
    // the expiry check.
    store_.Parse(Inbox({{"m1", R"({"type":2,"tm":"1","cash":50,"url":"https://a"})"}, {"m2", R"({"type":5,"tm":"2"})"}}));
    const auto found = store_.Find("m1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->msgType, 2);
    EXPECT_EQ(found->cash, 50);
    EXPECT_EQ(found->url, "https://a");
    EXPECT_FALSE(store_.Find("nope"));
    store_.Remove("m1");
    EXPECT_EQ(Ids(store_), (std::vector<std::string>{"m2"}));
    // Removing an id that is already gone changes nothing.
    store_.Remove("m1");
    EXPECT_EQ(Ids(store_), (std::vector<std::string>{"m2"}));
}

TEST_F(MessageStore, TheCacheKeepsTheListAndNeverWritesAnEmptyOne) {
    // Points the cache at the test's own directory; this must happen before CacheDir is asked for
    // the path.
    Platform::Paths::SetDataDirOverride(dir_.path());
    const std::string file = Platform::Paths::CacheDir() + "/message_v1";
    store_.SaveToLocal();
    EXPECT_FALSE(std::filesystem::exists(file));

    store_.Parse(Inbox({{"b", R"({"type":1,"tm":"2","msg":"코인 <color=red>5</color>","cash":5})"},
                        {"a", R"({"type":4,"tm":"1","url":"mailto:x@example.org"})"}}));
    store_.SaveToLocal();
    // A second store is used so that what it lists can only come from the file. The messages were
    // given as b, a and come back sorted by tm.
    ServerData loaded;
    loaded.LoadFromLocal();
    ASSERT_EQ(Ids(loaded), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loaded.messageList[1].msg, "코인 <color=red>5</color>");
    EXPECT_EQ(loaded.messageList[0].url, "mailto:x@example.org");

    // A damaged cache leaves nothing listed, and no crash.
    std::ofstream(file) << "[{\"id\":\"x\",\"type\":1},";
    // This store still lists the two messages loaded before, so the check also shows that a failed
    // load clears the old list.
    loaded.LoadFromLocal();
    EXPECT_TRUE(loaded.messageList.empty());
    // Ends the override, which would otherwise reach later tests.
    Platform::Paths::SetDataDirOverride("");
}

} // namespace
