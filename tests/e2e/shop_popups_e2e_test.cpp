// The shops through the real binary, as a player meets them: the hint button
// with no hint left offers hints for coins (bought, or the coin shop when the
// coins fall short), the coin shop without a store says it is unavailable,
// and its advert offer (the shipped house adverts) pays only a watched advert.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/ingame_play.h"

namespace E2E {
namespace {

class ShopPopups : public ::testing::Test {
protected:
    void Start(int cash, int hints) {
        app_ = std::make_unique<DriverProcess>(std::vector<std::string>{"--stage", "5x5_1", "--language", "en"});
        ASSERT_TRUE(app_->running());
        ASSERT_EQ(Ask("frames 2"), "ok");
        ASSERT_EQ(Ask("pref set Wordlace.Cash int " + std::to_string(cash)), "ok");
        ASSERT_EQ(Ask("pref set Wordlace.Hint int " + std::to_string(hints)), "ok");
    }
    std::string Ask(const std::string& command) { return app_->Ask(command); }

    std::unique_ptr<DriverProcess> app_;
};

// The table sells 3 hints for 60 coins.
TEST_F(ShopPopups, NoHintLeftOffersHintsForCoinsAndTheBoughtHintsFillCells) {
    Start(60, 0);
    ExpectConversation(*app_, {
        {"tap OnHint", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupBuyItem", "true"},
        {"text PopupBuyItem/m_Title", "\"Buy Hints\""},
        {"text PopupBuyItem/m_Contents", "\"x3\""},
        {"text PopupBuyItem/OnOk/m_Label_BtnOK", "\"60\""},
        {"active TopHud/HudSafe/m_Obj", "true"},
        {"pref get Wordlace.Hint", "0"},
        {"tap PopupBuyItem/OnOk", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupBuyItem", "false"},
        {"active PopupCashShop", "false"},
        {"pref get Wordlace.Cash", "0"},
        {"pref get Wordlace.Hint", "3"},
        {"text m_HintCount", "\"3\""},
        // The bought hints work at once.
        {"tap OnHint", "ok"},
        {"pref get Wordlace.Hint", "2"},
        {"text m_HintCount", "\"2\""},
    });
    EXPECT_EQ(app_->Quit(), 0);
}

TEST_F(ShopPopups, TooFewCoinsForHintsOpensTheCoinShopThatSaysTheStoreIsUnavailable) {
    Start(59, 0);
    ExpectConversation(*app_, {
        {"tap OnHint", "ok"},
        {"wait 0.4", "ok"},
        {"tap PopupBuyItem/OnOk", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupBuyItem", "false"},
        {"active PopupCashShop", "true"},
        {"pref get Wordlace.Cash", "59"},
        {"pref get Wordlace.Hint", "0"},
        // No store here: no pack to buy, and the shop says why.
        {"active m_Item_1", "false"},
        {"active m_Item_2", "false"},
        {"active m_Item_0", "true"},
        {"text m_StoreUnavailable",
         "\"Coin packs cannot be bought right now: the store is not available.\""},
        {"text m_AdLabel", "\"x50\""},
        {"key back", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupCashShop", "false"},
        {"active TopHud/HudSafe/m_Obj", "false"},
    });
    EXPECT_EQ(app_->Quit(), 0);
}

TEST_F(ShopPopups, TheCoinShopsAdvertOfferPaysOnlyWhenTheAdvertIsWatchedToItsEnd) {
    Start(100, 0);
    ASSERT_EQ(Ask("tap OnHint"), "ok");
    ASSERT_EQ(Ask("wait 0.4"), "ok");
    ASSERT_EQ(Ask("pref set Wordlace.Cash int 10"), "ok");
    ASSERT_EQ(Ask("tap PopupBuyItem/OnOk"), "ok");
    ExpectConversation(*app_, {
        {"frames 30", "ok"},
        {"active PopupCashShop", "true"},
        {"text PopupCashShop/m_Title", "\"Coin Shop\""},
        {"tap OnAds", "ok"},
        {"frames 5", "ok"},
        {"active AdFull", "true"},
        {"frames 120", "ok"},
        {"tap AdClose", "ok"},
        {"frames 90", "ok"},
        {"active AdFull", "false"},
        {"pref get Wordlace.Cash", "10"},
        {"pref get Wordlace.LastShopAdsTime", "null"},
        {"active PopupRewardAlert", "false"},
        // Watched to its end: the coins, once.
        {"tap OnAds", "ok"},
        {"frames 5", "ok"},
        {"active AdFull", "true"},
        {"frames 310", "ok"},
        {"tap AdClose", "ok"},
        {"frames 90", "ok"},
        {"active PopupRewardAlert", "true"},
        {"text PopupRewardAlert/m_Contents", "\"x50\""},
        {"text PopupRewardAlert/m_Title", "\"Reward\""},
        {"pref get Wordlace.Cash", "60"},
        {"pref get Wordlace.RewardAdsCount", "1"},
        {"tap PopupRewardAlert/OnClose", "ok"},
        {"frames 30", "ok"},
        {"pref get Wordlace.Cash", "60"},
        // No store here: the offer stays in the shop.
        {"active PopupCashShop", "true"},
        {"active m_Item_0", "true"},
        // Now the hints can be paid for.
        {"tap PopupCashShop/OnClose", "ok"},
        {"wait 0.4", "ok"},
        {"tap OnHint", "ok"},
        {"wait 0.4", "ok"},
        {"tap PopupBuyItem/OnOk", "ok"},
        {"pref get Wordlace.Cash", "0"},
        {"pref get Wordlace.Hint", "3"},
    });
    EXPECT_NE(Ask("pref get Wordlace.LastShopAdsTime"), "null");
    EXPECT_EQ(app_->Quit(), 0);
}

} // namespace
} // namespace E2E
