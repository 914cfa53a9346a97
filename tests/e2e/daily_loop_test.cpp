// The daily loop through the real binary, as a player plays it: a fresh
// profile opens the title, plays the three free slots, sees the count-down
// post with the price of the fourth play, replays a slot for its mission,
// buys the fourth and fifth plays, and buys the next play-day's first stage
// from the clear popup. The stored counters are read with `pref get` after
// every step. Stages are played by tapping answer buttons: the test reads
// the level file for each cell's letter and the screen for the current word.
//
// WORDLACE_SHOTS=DIR saves a picture of every screen on the way into DIR.
// WORDLACE_WINDOW=1 plays the same in the SDL window (run it under
// xvfb-run); the pictures are then taken of the X window with xwd.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/driver_process.h"
#include "e2e/ingame_play.h"
#include "e2e/stage_player.h"
#include "platform/capture.h"
#include "platform/json.h"

namespace E2E {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A shipped table's rows.
Platform::OrderedJson Table(const std::string& name) {
    auto rows = Platform::ParseJson(ReadFile(std::string(kAssets) + "/text/statics/" + name + ".json"));
    return rows && rows->is_array() ? *rows : Platform::OrderedJson::array();
}

std::string RowValue(const Platform::OrderedJson& rows, const std::string& key) {
    for (const auto& row : rows) {
        if (row.value("key", std::string()) == key) {
            const auto& v = row["value"];
            return v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    return {};
}

// The economy of the shipped tables, read the way a designer reads them.
struct Economy {
    int initialCash = 0, clearReward = 0, resetHour = 0;
    std::vector<int> playCost;
    std::map<int, int> missionTime, missionReward;  // by mission row

    static Economy Shipped() {
        Economy e;
        e.initialCash = std::stoi(RowValue(Table("systems1"), "INIT_CASH"));
        const auto games = Table("game_systems1");
        e.clearReward = std::stoi(RowValue(games, "PLAY_REWARD"));
        e.resetHour = std::stoi(RowValue(games, "PLAY_RESET_TIME_HOUR"));
        for (const auto& price : Split(RowValue(games, "PLAY_COST"), ';')) e.playCost.push_back(std::stoi(price));
        for (const auto& row : Table("missions1")) {
            e.missionTime[row["id"].get<int>()] = row["time"].get<int>();
            e.missionReward[row["id"].get<int>()] = row["reward"].get<int>();
        }
        return e;
    }
};

constexpr int kSizes[] = {5, 7, 9, 10, 11};
constexpr int kMissionRow[] = {1, 2, 3, 4, 4};

// The profile's counters as stored ("Wordlace." + name).
struct Counters {
    int today = 0, plays = 0, paid = 0, cash = 0;
    int steps[5] = {0, 0, 0, 0, 0};
    int missions[5] = {0, 0, 0, 0, 0};

    bool operator==(const Counters&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counters& c) {
    out << "TodayPlayCount " << c.today << ", PlayCount " << c.plays << ", PaidPlayCount " << c.paid << ", Cash "
        << c.cash << ", LastPlayStep";
    for (int s : c.steps) out << " " << s;
    out << ", Mission";
    for (int m : c.missions) out << " " << m;
    return out;
}

// Pictures of the window: the X screen through xwd, turned into a PNG.
bool CaptureXScreen(const std::string& png) {
    const std::string xwd = png + ".xwd";
    if (std::system(("xwd -name Wordlace -silent -out '" + xwd + "'").c_str()) != 0) return false;
    const std::string data = ReadFile(xwd);
    std::remove(xwd.c_str());
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    if (data.size() < 100) return false;
    const uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28);
    const uint32_t bitsPerPixel = be32(44), bytesPerLine = be32(48), colours = be32(76);
    if (bitsPerPixel != 32) return false;
    const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < pixels + static_cast<size_t>(bytesPerLine) * height) return false;
    Platform::RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pixels + y * bytesPerLine + x * 4);
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
            // 0x00RRGGBB, least significant byte first when byteOrder is 0.
            out[0] = byteOrder == 0 ? p[2] : p[1];
            out[1] = byteOrder == 0 ? p[1] : p[2];
            out[2] = byteOrder == 0 ? p[0] : p[3];
        }
    }
    return Platform::WritePng(image, png);
}

class DailyPlayer {
public:
    DailyPlayer(DriverProcess& app, bool window, int initialCash)
        : app_(app), window_(window), initialCash_(initialCash) {
        if (const char* dir = std::getenv("WORDLACE_SHOTS")) shots_ = dir;
    }

    std::string Ask(const std::string& command, int timeoutMs = 30000) { return app_.Ask(command, timeoutMs); }
    // A tap first closes a house advert on screen, as a player would.
    void Expect(const std::string& command, const std::string& answer) {
        if (command.rfind("tap ", 0) == 0) CloseAdvert();
        EXPECT_EQ(app_.Ask(command), answer) << command;
    }
    bool Active(const std::string& node) { return app_.Ask("active " + node) == "true"; }
    std::string Text(const std::string& node) {
        const auto text = Platform::ParseJson(app_.Ask("text " + node));
        return text && text->is_string() ? text->get<std::string>() : "<no text>";
    }

    int PrefInt(const std::string& name, int absent = 0) { return stage_.PrefInt(name, absent); }
    Counters Read() {
        Counters c;
        c.today = PrefInt("TodayPlayCount");
        c.plays = PrefInt("PlayCount");
        c.paid = PrefInt("PaidPlayCount");
        c.cash = PrefInt("Cash", initialCash_);
        for (int i = 0; i < 5; ++i) {
            c.steps[i] = PrefInt("LastPlayStep_" + std::to_string(i + 1));
            c.missions[i] = PrefInt("Mission_" + std::to_string(i + 1));
        }
        return c;
    }

    // The interstitials of the clear and the play open over the screen.
    void CloseAdvert() {
        if (!Active("AdFull")) return;
        EXPECT_EQ(app_.Ask("tap AdClose"), "ok");
        EXPECT_EQ(Ask("frames 2"), "ok");
    }

    // Saves a picture named name when pictures are asked for.
    void Shot(const std::string& name) {
        if (shots_.empty()) return;
        const std::string path = shots_ + "/" + name + ".png";
        if (window_) {
            ASSERT_EQ(Ask("frames 2"), "ok");
            EXPECT_TRUE(CaptureXScreen(path)) << path;
        } else {
            EXPECT_EQ(Ask("shot " + path), "ok");
        }
    }

    // Plays the stage on screen to its end (see StagePlayer), after closing
    // the advert the play may open with.
    int PlayStage(const std::string& stage, double stall = 0) {
        CloseAdvert();
        return stage_.PlayStage(stage, stall);
    }

private:
    DriverProcess& app_;
    bool window_ = false;
    int initialCash_ = 0;
    std::string shots_;
    StagePlayer stage_{app_, initialCash_};
};

std::string StageOf(int slot, int number) {
    return std::to_string(kSizes[slot]) + "x" + std::to_string(kSizes[slot]) + "_" + std::to_string(number);
}

void PlayTheDailyLoop(DriverProcess& app, bool window) {
    const Economy e = Economy::Shipped();
    ASSERT_EQ(e.playCost.size(), 5u);
    DailyPlayer p(app, window, e.initialCash);
    ASSERT_EQ(p.Ask("frames 5"), "ok");
    Counters want;
    want.cash = e.initialCash;
    auto check = [&](const char* step) { EXPECT_EQ(p.Read(), want) << step; };
    // A finished daily play of slot s: counters, progress and, when won, the mission.
    auto cleared = [&](int slot, bool mission, int coins) {
        want.today += 1;
        want.plays += 1;
        want.steps[slot] += 1;
        want.cash += e.clearReward + coins;
        if (mission && !want.missions[slot]) {
            want.missions[slot] = 1;
            want.cash += e.missionReward.at(kMissionRow[slot]);
        }
    };
    auto closeReward = [&] {
        EXPECT_TRUE(p.Active("PopupStageClearReward"));
        EXPECT_EQ(p.Text("PopupStageClearReward/m_Contents"), "x" + std::to_string(e.clearReward));
        p.Expect("tap PopupStageClearReward/OnClose", "ok");
        p.Expect("wait 0.4", "ok");
    };

    // A fresh profile: the New post.
    check("fresh profile");
    EXPECT_TRUE(p.Active("m_PostOnImgs/0"));
    EXPECT_FALSE(p.Active("m_ReplayButtons"));
    p.Shot("title_new");

    // Slot 0, free, from the title; its mission won.
    p.Expect("tap OnPlay", "ok");
    cleared(0, true, p.PlayStage(StageOf(0, 1)));
    check("slot 0 cleared");
    EXPECT_TRUE(p.Active("m_PlayFreeBtn"));
    EXPECT_FALSE(p.Active("m_PlayExtraBtn"));
    p.Shot("stage_clear_reward");
    closeReward();
    p.Shot("stage_clear");

    // Slot 1, free, from the clear popup; its mission missed.
    p.Expect("tap m_PlayFreeBtn", "ok");
    want.paid = want.plays;
    check("slot 1 started from the clear popup");
    const int slot1Time = e.missionTime.at(kMissionRow[1]);
    cleared(1, false, p.PlayStage(StageOf(1, 1), slot1Time + 1));
    check("slot 1 cleared, mission missed");
    closeReward();
    p.Expect("tap PopupStageClear/OnClose", "ok");
    p.Expect("wait 0.4", "ok");
    EXPECT_TRUE(p.Active("m_PostOn2Imgs/0")) << "a free slot is waiting: Played";
    EXPECT_TRUE(p.Active("OnStageReplay/1"));
    EXPECT_FALSE(p.Active("OnStageReplay/2"));
    EXPECT_FALSE(p.Active("m_ReplayLabels/0")) << "slot 0's mission is won";
    EXPECT_TRUE(p.Active("m_ReplayLabels/1")) << "slot 1's mission is open";
    p.Shot("title_played");

    // Slot 2, free; then the fourth play costs PLAY_COST entry 3.
    p.Expect("tap OnPlay", "ok");
    cleared(2, true, p.PlayStage(StageOf(2, 1)));
    check("slot 2 cleared");
    EXPECT_TRUE(p.Active("m_PlayExtraBtn"));
    EXPECT_EQ(p.Text("PopupStageClear/Buttons/m_PlayExtraBtn/m_PlayCost"), std::to_string(e.playCost[3]));
    closeReward();
    p.Expect("tap PopupStageClear/OnClose", "ok");
    p.Expect("wait 0.4", "ok");
    EXPECT_TRUE(p.Active("m_PostOffImgs/1")) << "CountDown with the paid play";
    EXPECT_EQ(p.Text("m_PlayCost"), std::to_string(e.playCost[3]));
    const std::string remain = p.Text("m_RemaindTime");
    EXPECT_TRUE(std::regex_search(remain, std::regex("^다음 문제까지\n.*1[23]:[0-5][0-9]:[0-5][0-9] 남음")))
        << remain << " (about 13 hours to " << e.resetHour << ":00)";
    EXPECT_TRUE(p.Active("m_Obj")) << "the coins show when plays cost coins";
    p.Shot("title_countdown");

    // A replay of slot 1 wins its mission once; progress does not move.
    p.Expect("tap OnStageReplay/1", "ok");
    p.PlayStage(StageOf(1, 1));
    want.missions[1] = 1;
    want.cash += e.missionReward.at(kMissionRow[1]);
    check("slot 1 replayed with its mission");
    EXPECT_TRUE(p.Active("PopupRewardAlert"));
    EXPECT_EQ(p.Text("PopupRewardAlert/m_Contents"), "x" + std::to_string(e.missionReward.at(kMissionRow[1])));
    EXPECT_TRUE(p.Active("m_ExitBtnT"));
    EXPECT_FALSE(p.Active("m_PlayFreeBtn"));
    EXPECT_FALSE(p.Active("m_PlayExtraBtn"));
    p.Shot("replay_mission_reward");
    p.Expect("tap m_OkButton", "ok");
    p.Expect("wait 0.4", "ok");
    p.Expect("tap m_ExitBtnT", "ok");
    p.Expect("wait 0.4", "ok");
    EXPECT_FALSE(p.Active("m_ReplayLabels/1")) << "slot 1's mission is won now";
    p.Expect("tap OnStageReplay/1", "ok");
    p.PlayStage(StageOf(1, 1));
    check("slot 1 replayed again: nothing more");
    EXPECT_FALSE(p.Active("PopupRewardAlert"));
    p.Expect("tap m_ExitBtnT", "ok");
    p.Expect("wait 0.4", "ok");

    // A paid slot: the tap pays and marks the play as paid; the stage is played with its mission.
    auto buyAndPlay = [&](const std::string& button, int slot) {
        p.Expect("tap " + button, "ok");
        want.cash -= e.playCost[static_cast<size_t>(slot)];
        want.paid = want.plays;
        check(("slot " + std::to_string(slot) + " bought").c_str());
        cleared(slot, true, p.PlayStage(StageOf(slot, 1)));
        check(("slot " + std::to_string(slot) + " cleared").c_str());
    };
    // Slot 3, bought on the title's post; slot 4 on the clear popup.
    buyAndPlay("OnPlayAds", 3);
    EXPECT_EQ(p.Text("PopupStageClear/Buttons/m_PlayExtraBtn/m_PlayCost"), std::to_string(e.playCost[4]));
    closeReward();
    buyAndPlay("m_PlayExtraBtn", 4);
    // The day is done: the alert between the two popups, and the next
    // play-day's first stage offered at the last price of the table.
    EXPECT_TRUE(p.Active("Popup_Alert"));
    EXPECT_NE(p.Text("Popup_Alert/m_Contents").find(std::to_string(e.resetHour) + "시"), std::string::npos);
    EXPECT_TRUE(p.Active("m_PlayExtraBtn"));
    EXPECT_EQ(p.Text("m_Label_BtnRight"), "미리 플레이");
    EXPECT_EQ(p.Text("PopupStageClear/Buttons/m_PlayExtraBtn/m_PlayCost"), std::to_string(e.playCost.back()));
    closeReward();
    p.Shot("day_done_alert");
    p.Expect("tap Popup_Alert/OnOk", "ok");
    p.Expect("wait 0.4", "ok");
    p.Shot("stage_clear_play_early");

    // The next play-day's first stage, bought early.
    p.Expect("tap m_PlayExtraBtn", "ok");
    want.cash -= e.playCost.back();
    want.today = 0;
    want.paid = 0;
    for (int& m : want.missions) m = 0;
    check("next play-day bought");
    cleared(0, true, p.PlayStage(StageOf(0, 2)));
    check("next play-day's slot 0 cleared");
    closeReward();
    p.Expect("tap PopupStageClear/OnClose", "ok");
    p.Expect("wait 0.4", "ok");
    EXPECT_TRUE(p.Active("m_PostOn2Imgs/0"));
    check("back on the title");
}

// WORDLACE_WINDOW=1 with a display: the SDL window instead of headless.
bool InWindow() {
    const char* wanted = std::getenv("WORDLACE_WINDOW");
    return wanted && std::string(wanted) == "1" && std::getenv("DISPLAY");
}
DriverProcess::Backend Chosen() { return InWindow() ? DriverProcess::Backend::Window : DriverProcess::Backend::Headless; }

TEST(DailyLoop, FiveSlotsTwoPaidAMissionReplayAndTheNextDayBoughtEarly) {
    DriverProcess app({"--now", "2026-12-22T10:00:00"}, {}, Chosen());
    ASSERT_TRUE(app.running());
    PlayTheDailyLoop(app, InWindow());
    EXPECT_EQ(app.Quit(), 0);
}

TEST(DailyLoop, TheSeasonsEndShowsComingSoonWithoutAPaidPlay) {
    std::string dir;
    {
        DriverProcess first({"--now", "2026-12-22T10:00:00"});
        ASSERT_TRUE(first.running());
        dir = first.dataDir();
        EXPECT_EQ(first.Ask("pref set Wordlace.LastPlayStep_1 int 250"), "ok");
        EXPECT_EQ(first.Ask("pref set Wordlace.TodayPlayCount int 3"), "ok");
        EXPECT_EQ(first.Ask("pref set Wordlace.PlayCount int 750"), "ok");
        EXPECT_EQ(first.Quit(), 0);
        // The next start keeps the store: copy it out of the first run's own directory.
        std::filesystem::copy(dir, dir + ".kept", std::filesystem::copy_options::recursive);
    }
    DriverProcess app({"--now", "2026-12-22T10:00:00"}, dir + ".kept", Chosen());
    ASSERT_TRUE(app.running());
    DailyPlayer p(app, InWindow(), 0);
    ASSERT_EQ(p.Ask("frames 5"), "ok");
    EXPECT_TRUE(p.Active("m_PostOffImgs/0"));
    EXPECT_FALSE(p.Active("m_PostOffImgs/1")) << "no further stage to buy";
    EXPECT_EQ(p.Text("m_RemaindTime"), "새 스테이지가 곧 찾아와요!");
    p.Shot("title_coming_soon");
    EXPECT_EQ(app.Quit(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir + ".kept", ignored);
}

} // namespace
} // namespace E2E
