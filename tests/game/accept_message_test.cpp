// Accepting a server message: it pays only once its removal on the service is
// confirmed, then leaves the local store, so it can never pay twice.
#include "game/app_test_support.h"

#include "messages/server_data.h"

namespace AppTest {
namespace {

// Stands in for the online service: it notes the path of a removal as soon as it is asked for, and
// answers through the main-thread queue instead of inside the call, so acceptance is a two-step
// affair here too.
struct RemovalServices : AvailableOnlineServices {
    bool removalSucceeds = true;
    void RemoveValue(const std::string& path, TaskCallback done) override {
        removed.push_back(path);
        // Copied now, so the queued answer keeps the value from the moment of the request and
        // needs no access to this object.
        const bool ok = removalSucceeds;
        Platform::MainThreadQueue::Post([done, ok] {
            done(ok ? Platform::TaskResult::Done() : Platform::TaskResult::Failed("service stopped"));
        });
    }
};

class AcceptMessage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Installed before Start(), so that start-up already runs against this service.
        Platform::OnlineServices::SetCurrent(&services_);
        Start();
        Platform::DataSnapshot inbox{"user-1", "{}", {}};
        inbox.children = {
            {"gift", R"({"type":1,"tm":"1","cash":100,"url":"https://example.org/news"})", {}},
            {"mail", R"({"type":2,"tm":"2","cash":20,"url":"mailto:help@example.org"})", {}},
            {"bad-id/..", R"({"type":1,"tm":"3","cash":500})", {}},
        };
        Server::Data::ServerData::singleton->Parse(inbox);
        // Taken after start-up, so the tests compare against whatever the player owns by then. The
        // next line throws away links opened so far, so a later TakeOpened() shows just those of
        // the acceptance.
        cash_ = WLUser::Cash();
        Platform::ActivityLog::TakeOpened();
    }

    // AcceptMessageData's answer, once its completion has run.
    std::optional<bool> Accept(const std::string& id) {
        // Stays empty if the completion never runs, and an empty optional equals neither true nor
        // false, so a lost answer fails the test. The completion must arrive within the two
        // frames, as it writes to this local.
        std::optional<bool> answer;
        App::Wordlace::AcceptMessageData(id, [&](bool ok) { answer = ok; });
        Frames(2);
        return answer;
    }
    bool Stored(const std::string& id) const { return Server::Data::ServerData::singleton->Find(id).has_value(); }

    RemovalServices services_;
    int cash_ = 0;
};

TEST_F(AcceptMessage, AFailedRemovalPaysNothingAndTheMessageStays) {
    services_.removalSucceeds = false;
    EXPECT_EQ(Accept("gift"), false);
    EXPECT_EQ(WLUser::Cash(), cash_);
    EXPECT_TRUE(Stored("gift"));
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());
    // The removal was asked for and refused, which is different from never being tried.
    EXPECT_EQ(services_.removed, (std::vector<std::string>{"messages/user-1/gift"}));
}

TEST_F(AcceptMessage, AConfirmedRemovalPaysOpensTheLinkAndForgetsTheMessage) {
    EXPECT_EQ(Accept("gift"), true);
    EXPECT_EQ(WLUser::Cash(), cash_ + 100);
    EXPECT_FALSE(Stored("gift"));
    EXPECT_EQ(Platform::ActivityLog::TakeOpened(), (std::vector<std::string>{"https://example.org/news"}));
    // A second acceptance finds nothing: no removal, no coins.
    EXPECT_EQ(Accept("gift"), false);
    EXPECT_EQ(WLUser::Cash(), cash_ + 100);
    EXPECT_EQ(services_.removed.size(), 1u);
}

TEST_F(AcceptMessage, AMailtoLinkWithoutTheWordEmailPaysButIsNotOpened) {
    EXPECT_EQ(Accept("mail"), true);
    EXPECT_EQ(WLUser::Cash(), cash_ + 20);
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());
}

// The id becomes the last part of messages/user-1/<id>, so a slash or dots in it would address
// another node. Both ids answer false before a removal is asked for, and the 500 coins of the
// first are not paid.
TEST_F(AcceptMessage, AnIdThatIsNotAPathSegmentNeverReachesTheService) {
    EXPECT_EQ(Accept("bad-id/.."), false);
    EXPECT_TRUE(services_.removed.empty());
    EXPECT_EQ(WLUser::Cash(), cash_);
    EXPECT_EQ(Accept("unknown"), false);
    EXPECT_TRUE(services_.removed.empty());
}

} // namespace
} // namespace AppTest
