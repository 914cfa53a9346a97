// The game against a real wordlace-server started here: sign-in kept across
// runs, the upload after a stage, the inbox's gifts, restore, the account
// transfer, and offline starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "e2e/driver_process.h"
#include "e2e/stage_player.h"
#include "e2e/online_game.h"
#include "e2e/online_service.h"
#include "platform/json.h"
#include "platform/test_support.h"

namespace E2E {
namespace {

// Counts overlapping matches too, as the search resumes one character after each hit: "aa" is
// found twice in "aaa". The tests use it to show that a line or event occurs an exact number of
// times, which a plain find could not.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

#ifdef WORDLACE_SERVER_BINARY

// The coins the tests expect a new profile to have. It is also passed to Pref as the value for an
// absent preference, so a profile that has not stored its coins yet reads as 300 and not as 0.
constexpr int kInitialCash = 300;

// "YYYY-MM-DD HH:MM:SS", local time, `seconds` from now: the tool's --tm.
std::string LocalTimeIn(long seconds) {
    // Counts from this machine's clock, not from the game's, which the tests move with "clock
    // advance". A negative offset gives a time already past: -60 is one minute ago.
    const std::time_t t = std::time(nullptr) + seconds;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Marks every timed gift of the shipped table claimed, so the inbox lists
// the advert offer and the server messages only.
void ClaimAllTimedGifts(DriverProcess& app) {
    // Builds one JSON array with the ids 1 to 10, starting
    // [{"id":1,"isRewared":1},{"id":2,"isRewared":1}. It replaces the whole stored preference, so
    // the game must already be running, and the key has to keep this spelling.
    std::string claimed = "[";
    for (int id = 1; id <= 10; ++id) claimed += (id > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(id) + ",\"isRewared\":1}";
    EXPECT_EQ(app.Ask("pref set Wordlace.AttendReward text " + claimed + "]"), "ok");
}

// The 0.3 s wait sits behind the && and so runs only once the popup is active, giving it time to
// settle before rows are read or tapped. False means that the button could not be tapped or that
// the popup did not appear within StepUntil's 10 s.
bool OpenInbox(DriverProcess& app) {
    if (app.Ask("tap m_Msg") != "ok") return false;
    return StepUntil(app, [&] { return app.Ask("active PopupMessageBox") == "true" && app.Ask("wait 0.3") == "ok"; });
}

void CloseInbox(DriverProcess& app) {
    EXPECT_EQ(app.Ask("tap PopupMessageBox/OnClose"), "ok");
    EXPECT_EQ(app.Ask("wait 0.4"), "ok");
}

// Rows count from 0. With the timed gifts claimed, row 0 is the advert offer and the server's
// messages begin at row 1, so Row(1, "mBtn") is the button of the earliest message.
std::string Row(int index, const std::string& part) {
    return "PopupMessageBox/mScrollView/Content/" + std::to_string(index) + "/" + part;
}

// Returns the service's raw JSON and not a list, so callers search it for an id. The text is
// "null" once the player has no messages left.
std::string MessageIds(const OnlineService& service, const std::string& uid) {
    return service.Operator("GET", "messages/" + uid + ".json").out;
}

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper: the
// failure is recorded, but the calling test runs on. The Korean text is what the inbox must show
// unchanged in every language.
void SendGift(const OnlineService& service, const std::string& uid, const std::string& id, int cash,
              const std::string& tm) {
    const auto sent = service.Admin({"message", "send", "--to", uid, "--id", id, "--cash", std::to_string(cash), "--msg",
                                     "<color=red>코인 " + std::to_string(cash) + "</color> 선물", "--tm", tm});
    ASSERT_EQ(sent.status, 0) << sent.out;
}

// Each test gets a new fixture object and with it its own server, data directory and operator key,
// so accounts and messages do not pass from one test to the next. A failed assertion in SetUp
// keeps the test body from running, and the service is stopped when the fixture is destroyed.
class Online : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service_.Start()) << "wordlace-server did not start"; }
    // Tokens that live 61 s are refreshed before every request (a minute ahead).
    OnlineService service_{{{"WORDLACE_SERVER_TOKEN_LIFETIME", "61"}}};
};

// Two runs of the game share one data directory. The first signs in, clears a stage and waits
// until the operator's tool shows it; the second must come up with the same account and pick up a
// notification sent between the runs.
TEST_F(Online, AFreshStartSignsInKeepsTheAccountAndAClearedStageIsOnTheService) {
    GameDir dir;
    std::string uid;
    {
        auto app = StartGame(dir, service_.Url());
        ASSERT_TRUE(SignedIn(*app)) << app->Log();
        uid = dir.Uid();
        ASSERT_FALSE(uid.empty());
        EXPECT_TRUE(StepUntil(*app, [&] { return app->Log().find("Received Registration Token: ") != std::string::npos; }));
        // Masking with perms::all and comparing for equality checks the exact mode: the owner may
        // read and write, and group and others have no access at all. One extra bit fails the
        // test.
        EXPECT_EQ(std::filesystem::status(dir.path() + "/online_account.json").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        StagePlayer player(*app, kInitialCash);
        ASSERT_EQ(app->Ask("tap OnPlay"), "ok");
        player.PlayStage("5x5_1");
        // The upload goes on while the game runs, so the record is asked for again between frames.
        // A record that is missing or does not parse counts as not uploaded yet and does not end
        // the wait.
        const bool uploaded = StepUntil(*app, [&] {
            const auto record = Platform::ParseJson(service_.Admin({"user", "show", uid}).out);
            return record && record->is_object() && Platform::ReadInt(*record, "step_1") == 1;
        });
        EXPECT_TRUE(uploaded) << service_.Admin({"user", "show", uid}).out;
        EXPECT_EQ(app->Quit(), 0);
    }
    // A notification sent meanwhile reaches the player's poll on the next start.
    const auto pushed = service_.Admin({"push", "send", "--to", uid, "--title", "Wordlace", "--body", "New gifts"});
    EXPECT_EQ(pushed.status, 0) << pushed.out;
    auto again = StartGame(dir, service_.Url());
    ASSERT_TRUE(SignedIn(*again)) << again->Log();
    EXPECT_EQ(dir.Uid(), uid);
    EXPECT_TRUE(StepUntil(*again, [&] { return again->Log().find("Received a new message from: ") != std::string::npos; }))
        << again->Log();
    // StartGame deletes the previous run's log, so this speaks of the second run alone. The first
    // run's lines cannot make it fail.
    EXPECT_EQ(again->Log().find("new account"), std::string::npos) << again->Log();
    // The inbox names the same account.
    ASSERT_TRUE(OpenInbox(*again));
    EXPECT_EQ(Text(*again, "PopupMessageBox/m_Contents"), "User Id " + uid);
}

// Follows two gifts from the service to the player's coins: one can be taken at once, the other
// only after the game's clock is moved. Each must pay exactly once, 300 + 100 + 40 = 440, and be
// gone from the service afterwards.
TEST_F(Online, GiftsAppearWithTheMarkerPayOnceAndLeaveTheService) {
    GameDir dir;
    {
        auto first = StartGame(dir, service_.Url());
        ASSERT_TRUE(SignedIn(*first));
        // Done in a run of its own, so that the next start already finds the timed gifts claimed.
        // Otherwise m_MsgNew could light up for one of those, and the row numbers used below would
        // shift.
        ClaimAllTimedGifts(*first);
        EXPECT_EQ(first->Quit(), 0);
    }
    const std::string uid = dir.Uid();
    SendGift(service_, uid, "gift-now", 100, LocalTimeIn(-60));
    SendGift(service_, uid, "gift-later", 40, LocalTimeIn(2 * 3600));

    auto app = StartGame(dir, service_.Url());
    ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active m_MsgNew") == "true"; })) << app->Log();
    ASSERT_TRUE(OpenInbox(*app));
    // The advert offer, then the server messages in time order.
    EXPECT_EQ(Text(*app, Row(1, "mMsg")), "<color=red>코인 100</color> 선물");
    EXPECT_EQ(Text(*app, Row(1, "mRemaind")), "남은 시간 : 6일");
    // The gift was sent for two hours ahead, but some seconds have passed since. What remains is
    // just under 7200 s, which holds one full hour.
    EXPECT_EQ(Text(*app, Row(2, "mRemaind")), "1시간 후 수령");

    ASSERT_EQ(app->Ask("tap " + Row(1, "mBtn")), "ok");
    ASSERT_TRUE(StepUntil(*app, [&] { return Pref(*app, "Cash", kInitialCash) == kInitialCash + 100; }));
    EXPECT_EQ(app->Ask("active PopupRewardAlert"), "true");
    EXPECT_EQ(app->Ask("active " + Row(1, "mIconAccept")), "true");
    // Checked once, without waiting: by the time the coins are seen, the message must already be
    // off the service. Were payment to come first, a removal that failed would leave a gift that
    // pays again.
    EXPECT_EQ(MessageIds(service_, uid).find("gift-now"), std::string::npos);
    ASSERT_EQ(app->Ask("tap PopupRewardAlert/m_OkButton"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");

    // Two hours on, the later gift can be taken; the first one is not offered again.
    EXPECT_EQ(app->Ask("clock advance 7300"), "ok");
    // 7300 s is past the two hours by a small margin. The inbox is closed and opened again so that
    // its rows are built anew: the taken gift has gone and the later one moves up from row 2 to
    // row 1.
    CloseInbox(*app);
    ASSERT_TRUE(OpenInbox(*app));
    EXPECT_EQ(Text(*app, Row(1, "mMsg")), "<color=red>코인 40</color> 선물");
    EXPECT_NE(app->Ask("active " + Row(2, "mMsg")), "true");
    ASSERT_EQ(app->Ask("tap " + Row(1, "mBtn")), "ok");
    ASSERT_TRUE(StepUntil(*app, [&] { return Pref(*app, "Cash") == kInitialCash + 140; }));
    ASSERT_EQ(app->Ask("tap PopupRewardAlert/m_OkButton"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    CloseInbox(*app);
    EXPECT_EQ(app->Ask("active m_MsgNew"), "false");
    EXPECT_EQ(MessageIds(service_, uid), "null");

    // One more look at the empty inbox. The balance must stay at 440, so opening it pays nothing a
    // second time.
    ASSERT_TRUE(OpenInbox(*app));
    EXPECT_EQ(app->Ask("frames 10"), "ok");
    EXPECT_EQ(Pref(*app, "Cash"), kInitialCash + 140);
    EXPECT_EQ(app->Quit(), 0);

    // Each gift taken is counted: the reward, where the coins came from, the coins.
    const std::string events = ReadFile(dir.path() + "/state/analytics.jsonl");
    // Read after the game has quit. The quotes are part of the search text, so a longer name that
    // merely contains this one is not counted.
    EXPECT_EQ(Count(events, "\"ex_reward_message\""), 2u) << events;
    EXPECT_EQ(Count(events, "\"coin_get_acquire_msg\""), 2u) << events;
}

// The counterpart of the test above: when the service cannot confirm the removal, no coins are
// paid and the gift stays. The player loses nothing, since the next run with the service back
// offers the same gift.
TEST_F(Online, AGiftWhoseRemovalFailsPaysNothingAndIsStillThereNextStart) {
    GameDir dir;
    {
        auto app = StartGame(dir, service_.Url());
        ASSERT_TRUE(SignedIn(*app));
        ClaimAllTimedGifts(*app);
        SendGift(service_, dir.Uid(), "gift-kept", 100, LocalTimeIn(-60));
        ASSERT_TRUE(OpenInbox(*app));
        ASSERT_EQ(Text(*app, Row(1, "mMsg")), "<color=red>코인 100</color> 선물");
        // The server goes down with the inbox already open, so the row can still be tapped and it
        // is the removal request that fails. The log line below marks the moment from which the
        // unchanged balance means something.
        service_.Stop();
        ASSERT_EQ(app->Ask("tap " + Row(1, "mBtn")), "ok");
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Log().find("was not removed") != std::string::npos; }));
        EXPECT_EQ(Pref(*app, "Cash", kInitialCash), kInitialCash);
        EXPECT_EQ(app->Ask("active PopupRewardAlert"), "false");
        EXPECT_EQ(app->Quit(), 0);
    }
    // Starts on the same data directory, so the message is still stored. The port may be a new
    // one, which is why the address is asked for again on the next line.
    ASSERT_TRUE(service_.Start());
    auto again = StartGame(dir, service_.Url());
    ASSERT_TRUE(StepUntil(*again, [&] { return again->Ask("active m_MsgNew") == "true"; })) << again->Log();
    ASSERT_TRUE(OpenInbox(*again));
    EXPECT_EQ(Text(*again, Row(1, "mMsg")), "<color=red>코인 100</color> 선물");
    EXPECT_EQ(Pref(*again, "Cash", kInitialCash), kInitialCash);
}

// The stored record of a player with these coins, hints and first steps.
std::string Record(int cash, int hint, int step1) {
    // Only coins, hints and step_1 vary. step_2 is fixed at 2, a value the restore test looks for
    // afterwards in LastPlayStep_2. After a restore, step_1 is found in LastPlayStep_1.
    return "{\"purchased_cnt\":0,\"hint\":" + std::to_string(hint) + ",\"cash\":" + std::to_string(cash) +
           ",\"first_played_tm\":\"\",\"last_played_tm\":\"\",\"step_1\":" + std::to_string(step1) +
           ",\"step_2\":2,\"step_3\":0,\"step_4\":0,\"step_5\":0,\"daily_bonus_cnt\":0,\"reward_ads_cnt\":0,\"c_v\":\"0.1.0\"}";
}

// The restore's first question answered with OK; true once the read has
// led to the second question (or the error alert).
bool AskForRestore(DriverProcess& app) {
    // The second question reuses the first one's popup, so being active does not tell them apart.
    // The wait therefore looks for the coin line with its {coin} placeholder filled in. It
    // searches for the Korean word, so this helper serves only games running in Korean.
    if (app.Ask("tap OnClickServerSync") != "ok") return false;
    if (app.Ask("wait 0.4") != "ok" || app.Ask("tap Popup_Confirm/OnRight") != "ok") return false;
    return StepUntil(app, [&] {
        return Text(app, "Popup_Confirm/m_Contents").find("{coin}") == std::string::npos &&
               (Text(app, "Popup_Confirm/m_Contents").find("코인:") != std::string::npos ||
                app.Ask("active Popup_Alert") == "true");
    });
}

// Three restores in one run: with nothing stored, with a record behind the local progress, and
// with one ahead of it. The steps decide on the warning here: 37 stored against 40 local warns, 50
// against 37 does not.
TEST_F(Online, RestoreAppliesTheStoredRecordAndSaysWhenItIsBehind) {
    GameDir dir;
    auto app = StartGame(dir, service_.Url());
    ASSERT_TRUE(SignedIn(*app));
    const std::string uid = dir.Uid();

    // Nothing stored yet: the error alert, the profile untouched.
    ASSERT_TRUE(AskForRestore(*app));
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    EXPECT_EQ(app->Ask("active Popup_Alert"), "true");
    EXPECT_EQ(app->Ask("active Popup_Confirm"), "false");
    EXPECT_EQ(Text(*app, "Popup_Alert/m_Contents"), "저장된 진행 상황을 불러오지 못했어요.\n연결 상태를 확인하고 다시 시도해 주세요.");
    ASSERT_EQ(app->Ask("tap Popup_Alert/OnOk"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");

    ASSERT_EQ(service_.Operator("PUT", "users/" + uid + ".json", Record(1200, 9, 37)).status, 200);
    // The local values differ from the record, so each check below can tell a restored value from
    // an untouched one: 50 coins become 1200 and step 40 goes back to 37. TodayPlayCount is not in
    // the record and must stay at 2.
    EXPECT_EQ(app->Ask("pref set Wordlace.Cash int 50"), "ok");
    EXPECT_EQ(app->Ask("pref set Wordlace.LastPlayStep_1 int 40"), "ok");
    EXPECT_EQ(app->Ask("pref set Wordlace.TodayPlayCount int 2"), "ok");
    ASSERT_TRUE(AskForRestore(*app));
    const std::string question = Text(*app, "Popup_Confirm/m_Contents");
    EXPECT_NE(question.find("코인: 1200\n레벨: 37"), std::string::npos) << question;
    EXPECT_NE(question.find("주의: 저장된 진행 상황이 이 컴퓨터의 진행 상황보다 뒤처져 있어요."), std::string::npos)
        << question;
    ASSERT_EQ(app->Ask("tap Popup_Confirm/OnRight"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    EXPECT_EQ(app->Ask("active Popup_Confirm"), "false");
    EXPECT_EQ(Pref(*app, "Cash"), 1200);
    EXPECT_EQ(Pref(*app, "Hint"), 9);
    EXPECT_EQ(Pref(*app, "LastPlayStep_1"), 37);
    EXPECT_EQ(Pref(*app, "LastPlayStep_2"), 2);
    EXPECT_EQ(Pref(*app, "TodayPlayCount"), 2);

    // Progress ahead of this computer's: no warning; cancel keeps the profile.
    ASSERT_EQ(service_.Operator("PUT", "users/" + uid + ".json", Record(5000, 1, 50)).status, 200);
    ASSERT_TRUE(AskForRestore(*app));
    EXPECT_EQ(Text(*app, "Popup_Confirm/m_Contents").find("주의"), std::string::npos);
    // The left button cancels. The balance stays at the 1200 of the earlier restore and does not
    // become the 5000 offered here.
    ASSERT_EQ(app->Ask("tap Popup_Confirm/OnLeft"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    EXPECT_EQ(Pref(*app, "Cash"), 1200);
}

// Two data directories stand for two computers. The first makes a code and quits, the second types
// it in and takes over the account, then restores its progress. Last, the first is started again
// to show that it has lost the account.
TEST_F(Online, ATransferCodeMovesTheAccountAndItsProgressToASecondComputer) {
    GameDir first, second;
    std::string code;
    std::string uid;
    {
        auto app = StartGame(first, service_.Url());
        ASSERT_TRUE(SignedIn(*app));
        uid = first.Uid();
        ASSERT_EQ(service_.Operator("PUT", "users/" + uid + ".json", Record(1234, 4, 7)).status, 200);
        ASSERT_EQ(app->Ask("tap OnOption"), "ok");
        ASSERT_EQ(app->Ask("tap PopupOption/OnAccount"), "ok");
        ASSERT_EQ(app->Ask("tap PopupAccount/OnMakeCode"), "ok");
        // The code comes from the service, so the field is read until it holds all 14 characters,
        // dashes included. The "<no text>" that Text returns for a node without text is 9 long and
        // cannot be taken for a code.
        ASSERT_TRUE(StepUntil(*app, [&] { return Text(*app, "PopupAccount/CodeBox/m_Code").size() == 14; }));
        code = Text(*app, "PopupAccount/CodeBox/m_Code");
        EXPECT_EQ(app->Quit(), 0);
    }
    auto app = StartGame(second, service_.Url());
    ASSERT_TRUE(SignedIn(*app));
    ASSERT_NE(second.Uid(), uid);
    ASSERT_EQ(app->Ask("tap OnOption"), "ok");
    ASSERT_EQ(app->Ask("tap PopupOption/OnAccount"), "ok");
    for (const char c : code) {
        // The dashes are not typed. The comparison after the loop expects the full code, so the
        // field has to put them in itself.
        if (c == '-') continue;
        ASSERT_EQ(app->Ask(std::string("key ") + static_cast<char>(std::tolower(c))), "ok");
    }
    EXPECT_EQ(Text(*app, "PopupAccount/CodeBox/m_Code"), code);
    ASSERT_EQ(app->Ask("tap PopupAccount/OnRedeem"), "ok");
    // Uid reads the account file from disk, so this waits until the new account has been saved,
    // not merely shown. The next wait covers the popup's own text.
    ASSERT_TRUE(StepUntil(*app, [&] { return second.Uid() == uid; })) << app->Log();
    ASSERT_TRUE(StepUntil(*app, [&] { return Text(*app, "PopupAccount/m_Contents").find(uid) != std::string::npos; }));
    ASSERT_EQ(app->Ask("tap PopupAccount/OnClose"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    ASSERT_EQ(app->Ask("tap PopupOption/OnClose"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    ASSERT_TRUE(AskForRestore(*app));
    ASSERT_EQ(app->Ask("tap Popup_Confirm/OnRight"), "ok");
    EXPECT_EQ(app->Ask("wait 0.4"), "ok");
    // 1234 coins and step 7 come from the record stored under the first computer's account, which
    // shows that the second one now reads that account's data.
    EXPECT_EQ(Pref(*app, "Cash"), 1234);
    EXPECT_EQ(Pref(*app, "LastPlayStep_1"), 7);
    EXPECT_EQ(app->Quit(), 0);

    // The first computer no longer holds the account: it starts a new one.
    auto old = StartGame(first, service_.Url());
    ASSERT_TRUE(SignedIn(*old)) << old->Log();
    EXPECT_NE(first.Uid(), uid) << old->Log();
    EXPECT_NE(old->Log().find("signing in with a new account"), std::string::npos);
}


// Every state an inbox row can be in, and both restore questions, in Korean,
// English and German (the inbox's own lines in the player's language; a
// message's text as the service sent it).
TEST_F(Online, TheInboxShowsEveryStateOfAnEntryAndTheRestoreAsksTwice) {
    // Seconds in a day: 24 * 3600. The offsets below are given to LocalTimeIn in seconds, and
    // "clock advance" takes the same unit.
    constexpr long kDay = 86400;
    for (const std::string language : {"ko", "en", "de"}) {
        GameDir dir;
        {
            auto first = StartGame(dir, service_.Url(), {"--language", language});
            ASSERT_TRUE(SignedIn(*first));
            // The first look at the inbox fixes the first play; gifts 1
            // (10 minutes) and 8 (7 days) stay unclaimed.
            ASSERT_TRUE(OpenInbox(*first));
            std::string claimed = "[";
            // Every id but 1 and 8. The string starts as "[", so a size above 1 means that an
            // entry is already there and a comma is needed.
            for (int id : {2, 3, 4, 5, 6, 7, 9, 10}) claimed += (claimed.size() > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(id) + ",\"isRewared\":1}";
            EXPECT_EQ(first->Ask("pref set Wordlace.AttendReward text " + claimed + "]"), "ok");
            EXPECT_EQ(first->Quit(), 0);
        }
        const std::string uid = dir.Uid();
        // The game's clock runs ten days ahead below: these times are in its present.
        SendGift(service_, uid, "a-coins", 100, LocalTimeIn(10 * kDay - 3600));
        // Its time is 10 days and 3 hours ahead. After the clock moves 10 days, slightly under 3
        // hours remain, and the row says 2 hours.
        ASSERT_EQ(service_.Admin({"message", "send", "--to", uid, "--id", "b-link", "--type", "2", "--cash", "50", "--msg",
                                  "<color=red>코인 50</color> + 새 소식", "--url", "https://wordlace.example.org/news", "--tm",
                                  LocalTimeIn(10 * kDay + 3 * 3600)})
                      .status,
                  0);
        ASSERT_EQ(service_.Admin({"message", "send", "--to", uid, "--id", "c-report", "--type", "4", "--msg",
                                  "설문에 참여해 주세요", "--accept", "열기", "--url", "https://wordlace.example.org/survey",
                                  "--tm", LocalTimeIn(10 * kDay - 7200)})
                      .status,
                  0);
        ASSERT_EQ(service_.Operator("PUT", "users/" + uid + ".json", Record(1200, 9, 0)).status, 200);

        auto app = StartGame(dir, service_.Url(), {"--language", language});
        ASSERT_TRUE(SignedIn(*app));
        // Ten days after the first play, gift 1 has expired while gift 8, ready on day 7, can
        // still be taken. The expected lines agree with a life of seven days counted in whole
        // days: gift 8 has just under 4 days left and shows 3, the coins sent for an hour ago show
        // 6.
        EXPECT_EQ(app->Ask("clock advance " + std::to_string(10 * kDay)), "ok");
        ASSERT_TRUE(OpenInbox(*app));
        const bool ko = language == "ko";
        // The rows are in time order after the advert offer: gift 1, gift 8, the survey two hours
        // past, the coins one hour past, the link three hours ahead. The three tables must keep
        // the same length, since the reference chosen below and std::size need one array type.
        const struct {
            const char* msg;
            const char* line;
        } korean[] = {
            {"광고보고 <color=red>코인 30</Color> 받기", ""},                  // the advert offer: no time line
            {"선물 : <color=red>코인 x 50</color>", "만료된 메시지"},           // expired: an advert takes it
            {"선물 : <color=red>코인 x 300</color>", "남은 시간 : 3일"},
            {"설문에 참여해 주세요", ""},                                      // a link: no time line
            {"<color=red>코인 100</color> 선물", "남은 시간 : 6일"},
            {"<color=red>코인 50</color> + 새 소식", "2시간 후 수령"},
        }, english[] = {
            {"Watch an ad for <color=red>30 coins</color>", ""},
            {"Gift: <color=red>Coins x 50</color>", "Expired"},
            {"Gift: <color=red>Coins x 300</color>", "3 days left"},
            {"설문에 참여해 주세요", ""},
            {"<color=red>코인 100</color> 선물", "6 days left"},
            {"<color=red>코인 50</color> + 새 소식", "Ready in 2 hours"},
        }, german[] = {
            {"Werbung ansehen für <color=red>30 Münzen</color>", ""},
            {"Geschenk: <color=red>Münzen x 50</color>", "Abgelaufen"},
            {"Geschenk: <color=red>Münzen x 300</color>", "Noch 3 Tage"},
            {"설문에 참여해 주세요", ""},
            {"<color=red>코인 100</color> 선물", "Noch 6 Tage"},
            {"<color=red>코인 50</color> + 새 소식", "In 2 Stunden bereit"},
        };
        const auto& rows = ko ? korean : language == "en" ? english : german;
        for (size_t i = 0; i < std::size(rows); ++i) {
            EXPECT_EQ(Text(*app, Row(static_cast<int>(i), "mMsg")), rows[i].msg) << language << " row " << i;
            // An empty line in the table only skips the check; it does not assert that the row
            // shows no time.
            if (*rows[i].line) {
                EXPECT_EQ(Text(*app, Row(static_cast<int>(i), "mRemaind")), rows[i].line) << language << " row " << i;
            }
        }
        const auto word = [&](const char* korean, const char* english, const char* german) {
            return ko ? korean : language == "en" ? english : german;
        };
        EXPECT_EQ(Text(*app, Row(1, "mBtn/mBtnImg/mLabelBtn")), word("광고보기", "Watch ad", "Video ansehen"));
        // Sent without a label, the service's default one shows in the player's language; the operator's own stays.
        EXPECT_EQ(Text(*app, Row(4, "mBtn/mBtnImg/mLabelBtn")), word("받기", "Take", "Nehmen"));
        EXPECT_EQ(Text(*app, Row(5, "mBtn/mBtnImg/mLabelBtn")), word("받기", "Take", "Nehmen"));
        // The survey was sent with --accept, so its own label stands in all three languages.
        EXPECT_EQ(Text(*app, Row(3, "mBtn/mBtnImg/mLabelBtn")), "열기");
        // One taken: its button gives way to the mark.
        ASSERT_EQ(app->Ask("tap " + Row(4, "mBtn")), "ok");
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active PopupRewardAlert") == "true"; }));
        ASSERT_EQ(app->Ask("tap PopupRewardAlert/m_OkButton"), "ok");
        EXPECT_EQ(app->Ask("wait 0.4"), "ok");
        EXPECT_EQ(app->Ask("active " + Row(4, "mIconAccept")), "true");
        EXPECT_EQ(app->Ask("active " + Row(4, "mBtn")), "false");
        Shot(*app, "inbox_" + language);
        CloseInbox(*app);

        // Step 12 here against step 0 in the stored record puts the record behind, so the second
        // question is the one for older progress.
        EXPECT_EQ(app->Ask("pref set Wordlace.LastPlayStep_1 int 12"), "ok");
        ASSERT_EQ(app->Ask("tap OnClickServerSync"), "ok");
        EXPECT_EQ(app->Ask("wait 0.4"), "ok");
        // The question breaks the account id over two lines after its 13th character, so the id
        // has to be put together the same way to be found.
        EXPECT_NE(Text(*app, "Popup_Confirm/m_Contents").find(uid.substr(0, 13) + "\n" + uid.substr(13)), std::string::npos);
        Shot(*app, "restore_question_" + language);
        ASSERT_EQ(app->Ask("tap Popup_Confirm/OnRight"), "ok");
        // The steps are written out here because AskForRestore waits for Korean text. The number
        // 1200 from the stored record reads the same in each language and is absent from the first
        // question.
        ASSERT_TRUE(StepUntil(*app, [&] { return Text(*app, "Popup_Confirm/m_Contents").find("1200") != std::string::npos; }));
        EXPECT_EQ(app->Ask("wait 0.4"), "ok");
        Shot(*app, "restore_confirm_" + language);
        EXPECT_EQ(app->Quit(), 0);
    }
}

// Another player on the boards, put there through the service's own routes as
// their game would: signed in, named, and their clears posted.
void SeedPlayer(const OnlineService& service, const std::string& name, int clears, int secondsEach) {
    // Url ends in a slash and the request paths begin with one, so the last character is cut off.
    // Each call signs in anonymously and so makes a new account: eight calls give eight separate
    // players.
    httplib::Client client(service.Url().substr(0, service.Url().size() - 1));
    const auto signIn = client.Post("/auth/anonymous", "", "application/json");
    ASSERT_TRUE(signIn && signIn->status == 200);
    const auto account = Platform::ParseJson(signIn->body);
    ASSERT_TRUE(account && account->is_object());
    const httplib::Headers auth{{"Authorization", "Bearer " + Platform::ReadString(*account, "token")}};
    const auto named = client.Put("/board/name", auth, Platform::DumpCompact({{"name", name}}), "application/json");
    ASSERT_TRUE(named && named->status == 200) << name;
    // Posts the stages 5x5_1 up to 5x5_N, a different one each time, all with the same seconds.
    // With 8 clears of 70 s the player's total is 560 s.
    for (int i = 1; i <= clears; ++i) {
        const auto posted = client.Post("/board/clears", auth,
                                        Platform::DumpCompact({{"stage", "5x5_" + std::to_string(i)}, {"seconds", secondsEach}}),
                                        "application/json");
        ASSERT_TRUE(posted && posted->status == 200);
    }
}

// Rows count from 0 while ranks count from 1, so row 0 shows rank 1.
std::string BoardRow(int index, const std::string& part) {
    return "PopupLeaderboard/mScrollView/Content/" + std::to_string(index) + "/" + part;
}

// A stage cleared in the game reaches both boards under the player's default
// name; the rankings popup shows the top with the player's own line, in
// Korean and in English.
TEST_F(Online, AClearedStageIsOnTheBoardsAndTheRankingsShowThePlayersLine) {
    // Listed by falling number of clears, with the lower total time first among equals: 6 clears
    // at 90 s make 540 s, at 120 s they make 720 s. Every seeded player has at least 2 clears, so
    // a player with one stays below them all.
    const struct {
        const char* name;
        int clears, seconds;
    } seeds[] = {{"가로세로퀸", 8, 70}, {"WordWizard", 7, 65}, {"낱말탐정", 6, 90}, {"Puzzler42", 6, 120},
                 {"크로스워드왕", 5, 80}, {"Mia", 4, 75},       {"Letter Fox", 3, 60}, {"새벽풀이", 2, 100}};
    for (const auto& seed : seeds) SeedPlayer(service_, seed.name, seed.clears, seed.seconds);
    for (const std::string language : {"ko", "en"}) {
        SCOPED_TRACE(language);
        GameDir dir;
        auto app = StartGame(dir, service_.Url(), {"--language", language});
        ASSERT_TRUE(SignedIn(*app));
        StagePlayer player(*app, kInitialCash);
        ASSERT_EQ(app->Ask("tap OnPlay"), "ok");
        player.PlayStage("5x5_1");
        // The reward popup is closed first and the stage-clear popup after it, each with a wait,
        // so that the title's ranking button can be tapped later.
        ASSERT_EQ(app->Ask("tap PopupStageClearReward/OnClose"), "ok");
        ASSERT_EQ(app->Ask("wait 0.4"), "ok");
        ASSERT_EQ(app->Ask("tap PopupStageClear/OnClose"), "ok");
        ASSERT_EQ(app->Ask("wait 0.4"), "ok");
        // The clear is on the service's all-time board.
        const std::string uid = dir.Uid();
        EXPECT_TRUE(StepUntil(*app, [&] {
            const auto board = Platform::ParseJson(service_.Operator("GET", "board/all").out);
            if (!board || !board->is_object()) return false;
            for (const auto& row : (*board)["top"]) {
                if (Platform::ReadInt(row, "cleared") == 1 && Platform::ReadString(row, "name").rfind("Player", 0) == 0) return true;
            }
            return false;
        })) << service_.Operator("GET", "board/all").out;

        ASSERT_EQ(app->Ask("tap OnRanking"), "ok");
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active PopupLeaderboard/m_You") == "true"; }));
        EXPECT_EQ(app->Ask("wait 0.4"), "ok");
        EXPECT_EQ(Text(*app, BoardRow(0, "Name")), "가로세로퀸");
        EXPECT_EQ(Text(*app, BoardRow(0, "Rank")), "1");
        EXPECT_EQ(Text(*app, BoardRow(0, "Cleared")), "8");
        // 8 clears of 70 s are 560 s, that is 9 minutes and 20 seconds.
        EXPECT_EQ(Text(*app, BoardRow(0, "Time")), "9:20");
        EXPECT_EQ(Text(*app, "PopupLeaderboard/m_You/Cleared"), "1");
        EXPECT_EQ(Text(*app, "PopupLeaderboard/m_You/Name").rfind("Player", 0), 0u);
        // Both language runs share one server. The first player comes after the eight seeds at
        // rank 9; in the second run there are two players with a single clear, so 9 or 10 is
        // accepted.
        const int rank = std::atoi(Text(*app, "PopupLeaderboard/m_You/Rank").c_str());
        EXPECT_GE(rank, 9);  // behind every seeded player, who all cleared more
        EXPECT_LE(rank, 10);
        EXPECT_EQ(app->Ask("active PopupLeaderboard/m_Status"), "false");
        Shot(*app, "leaderboard_" + language);
        ASSERT_EQ(app->Ask("tap PopupLeaderboard/OnAllTime"), "ok");
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active PopupLeaderboard/m_You") == "true"; }));
        EXPECT_EQ(Text(*app, BoardRow(1, "Name")), "WordWizard");
        EXPECT_EQ(Text(*app, "PopupLeaderboard/m_You/Cleared"), "1");
        EXPECT_EQ(app->Quit(), 0);
    }
}

// A clear made while the service is down waits in the store, and reaches the
// boards once, in the next run that finds the service back.
TEST_F(Online, AClearMadeWhileTheServiceIsDownReachesTheBoardsOnceItIsBack) {
    GameDir dir;
    {
        auto app = StartGame(dir, service_.Url(), {"--language", "en"});
        ASSERT_TRUE(SignedIn(*app));
        // Stopped only after the sign-in, so the game holds a valid session and it is the post of
        // the clear that fails.
        service_.Stop();
        StagePlayer player(*app, kInitialCash);
        ASSERT_EQ(app->Ask("tap OnPlay"), "ok");
        player.PlayStage("5x5_1");
        // The log line shows that the post was tried. Only then is the preference read, which must
        // still name the stage for the next run to send.
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Log().find("PostClear 5x5_1") != std::string::npos; })) << app->Log();
        const std::string waiting = app->Ask("pref get Wordlace.PendingClears");
        EXPECT_NE(waiting.find("5x5_1"), std::string::npos) << waiting;
        EXPECT_EQ(app->Quit(), 0);
    }
    ASSERT_TRUE(service_.Start());
    // Adds up the clears over all rows instead of counting rows, so a clear posted twice would
    // show as 2. An answer that cannot be parsed counts as 0.
    const auto clearedOnBoard = [&] {
        const auto board = Platform::ParseJson(service_.Operator("GET", "board/all").out);
        long long cleared = 0;
        if (board && board->is_object()) {
            for (const auto& row : (*board)["top"]) cleared += Platform::ReadInt(row, "cleared");
        }
        return cleared;
    };
    // With the service back but the game not yet started, nothing may be on the board. This ties
    // the 1 found at the end to the second run.
    EXPECT_EQ(clearedOnBoard(), 0);
    auto app = StartGame(dir, service_.Url(), {"--language", "en"});
    ASSERT_TRUE(SignedIn(*app));
    // An absent preference reads as "null", so this waits until the stored clear has been sent and
    // dropped. The board is looked at only after that.
    ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("pref get Wordlace.PendingClears") == "null"; })) << app->Log();
    EXPECT_EQ(clearedOnBoard(), 1);
    EXPECT_EQ(app->Quit(), 0);
}

#endif  // WORDLACE_SERVER_BINARY

// Uses no server and stands outside the conditional block, so it runs in builds without the
// service as well. In each case a stage must open as usual, with one line in the log about the
// missing service and no attempt to sign in.
TEST(OnlineOffline, WithoutAServicePlayGoesOnWithOneLogLine) {
    const struct {
        const char* url;
        const char* status;
    } cases[] = {
        {"", "UnavailableOther"},                         // not configured
        {"http://127.0.0.1:9/", "UnavailableOther"},      // nothing listens there
        {"http://192.0.2.1/", "UnavailableInvalid"},      // plain http off this machine: refused unsent
    };
    for (const auto& c : cases) {
        if (*c.url) {
            setenv("WORDLACE_DATABASE_URL", c.url, 1);
        } else {
            // The variable is removed and not merely left alone, as the test process may have
            // inherited one from its own environment.
            unsetenv("WORDLACE_DATABASE_URL");
        }
        DriverProcess app;
        // The child got its environment when it was started, so clearing the variable here does
        // not reach it and keeps the address from later tests.
        unsetenv("WORDLACE_DATABASE_URL");
        EXPECT_EQ(app.Ask("frames 30"), "ok");
        EXPECT_EQ(app.Ask("tap OnPlay"), "ok") << c.url;
        EXPECT_EQ(app.Ask("wait 0.5"), "ok");
        EXPECT_EQ(app.Ask("active m_5x5"), "true") << c.url;
        EXPECT_EQ(app.Quit(), 0);
        // The log is taken after the quit, so the counts cover the whole run. Two lines about the
        // missing service would fail as surely as none.
        const std::string log = app.Log();
        EXPECT_EQ(Count(log, "Could not resolve all online service dependencies"), 1u) << c.url << "\n" << log;
        EXPECT_EQ(Count(log, std::string("dependencies: ") + c.status), 1u) << c.url;
        EXPECT_EQ(Count(log, "Sign-in"), 0u) << c.url;
        // Without a sign-in there is no account to keep, so the file must not exist, not even
        // empty.
        EXPECT_FALSE(std::filesystem::exists(app.dataDir() + "/online_account.json")) << c.url;
    }
}

} // namespace
} // namespace E2E
