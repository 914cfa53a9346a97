// The game played round after round through the driver, as a long session
// plays it: the title, a 5x5 stage solved by tapping its answers, the reward
// and clear popups closed (and the enjoy question when it comes), back to the
// title. The process's resident memory
// after the first round is the baseline; no later round may pass it by more
// than kGrowthBound (caches fill in the first rounds, then stay).
//
// WORDLACE_SOAK_SECONDS=3600 runs it for an hour of wall time and prints the
// memory every 50 rounds (the README's figures); unset, a few rounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/driver_process.h"
#include "e2e/ingame_play.h"

namespace E2E {
namespace {

// AddressSanitizer keeps freed blocks in a quarantine (256 MB by default)
// with their shadow, so a sanitized game's resident memory climbs by that
// much before it levels off; the bound of a plain build is on top of it.
#if defined(__SANITIZE_ADDRESS__)
#define WORDLACE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORDLACE_ASAN 1
#endif
#endif
#ifdef WORDLACE_ASAN
constexpr long kSanitizerQuarantine = (256 + 256 / 8 + 32) * 1024;  // KB: blocks, their shadow, allocator caches
#else
constexpr long kSanitizerQuarantine = 0;
#endif
constexpr long kGrowthBound = 16 * 1024 + kSanitizerQuarantine;  // KB
constexpr int kQuickRounds = 4;

// VmRSS of a process, in KB; 0 when it cannot be read.
long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

double SoakSeconds() {
    const char* value = std::getenv("WORDLACE_SOAK_SECONDS");
    return value ? std::atof(value) : 0;
}

// One round from the title back to the title; false (with the failure
// recorded) when the game did not get there.
bool PlayRound(DriverProcess& app, int stage) {
    const std::vector<char> letters = ReadLetters("season1_5x5_" + std::to_string(stage));
    EXPECT_FALSE(letters.empty()) << stage;
    EXPECT_EQ(app.Ask("tap OnPlay"), "ok");
    EXPECT_EQ(app.Ask("wait 0.4"), "ok");
    AnswerPad pad(app);
    for (int guard = 0; guard < 40 && app.Ask("active PopupStageClear") != "true"; ++guard) {
        const std::vector<int> open = ReadOpenCells(app, "m_5x5");
        for (int cell : open) EXPECT_TRUE(pad.Press(letters[static_cast<size_t>(cell)])) << stage << " cell " << cell;
        EXPECT_EQ(app.Ask("wait 1.6"), "ok");
    }
    if (app.Ask("active PopupStageClear") != "true") {
        ADD_FAILURE() << "stage 5x5_" << stage << " did not end";
        return false;
    }
    // Every round is the day's first, free play.
    EXPECT_EQ(app.Ask("pref set Wordlace.TodayPlayCount int 0"), "ok");
    EXPECT_EQ(app.Ask("tap PopupStageClearReward/OnClose"), "ok");
    EXPECT_EQ(app.Ask("wait 0.4"), "ok");
    EXPECT_EQ(app.Ask("tap PopupStageClear/OnClose"), "ok");
    EXPECT_EQ(app.Ask("wait 0.4"), "ok");
    // Every sixth clear asks whether the game is enjoyed (until the player
    // has rated it); a player closes the question.
    if (app.Ask("active Popup_Confirm") == "true") {
        EXPECT_EQ(app.Ask("tap Popup_Confirm/OnClose"), "ok");
        EXPECT_EQ(app.Ask("wait 0.4"), "ok");
    }
    // Back on the title with nothing over it, so the next tap on play reaches it.
    EXPECT_EQ(app.Ask("active PopupManager/m_Blocker"), "false") << "a popup is still open after stage " << stage;
    return app.Ask("active OnPlay") == "true" && app.Ask("active PopupManager/m_Blocker") == "false";
}

TEST(Soak, RoundAfterRoundTheMemoryStaysWithinItsBound) {
    DriverProcess app({"--now", "2026-12-22T10:00:00"});
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("frames 5"), "ok");
    const double seconds = SoakSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    long baseline = 0, peak = 0;
    int rounds = 0;
    for (int stage = 1;; stage = stage % 240 + 1) {
        if (seconds > 0 ? elapsed() >= seconds : rounds >= kQuickRounds) break;
        // The season's stages over again: progress back before its end.
        if (stage == 1 && rounds > 0) {
            ASSERT_EQ(app.Ask("pref set Wordlace.LastPlayStep_1 int 0"), "ok");
        }
        ASSERT_TRUE(PlayRound(app, stage)) << "round " << rounds + 1;
        ++rounds;
        const long rss = ResidentKb(app.pid());
        ASSERT_GT(rss, 0);
        if (rounds == 1) baseline = rss;
        peak = std::max(peak, rss);
        if (seconds > 0 && rounds % 50 == 0) {
            std::printf("soak: round %d, %.0f s, resident %ld KB (first round %ld KB, peak %ld KB)\n", rounds, elapsed(),
                        rss, baseline, peak);
            std::fflush(stdout);
        }
    }
    std::printf("soak: %d rounds in %.0f s; resident after the first %ld KB, peak %ld KB, growth %ld KB\n", rounds,
                elapsed(), baseline, peak, peak - baseline);
    EXPECT_LE(peak - baseline, kGrowthBound);
    EXPECT_EQ(app.Quit(), 0);
}

} // namespace
} // namespace E2E
