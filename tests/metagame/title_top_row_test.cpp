// The title's top row of round buttons on the real start-up: with or without
// the ads-removal button the shown buttons stand one step apart, closed up
// against the sound button, with no hole where a hidden one would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "metagame/title_test_support.h"
#include "metagame/title_top_row.h"
#include "platform/purchases.h"

namespace TitleTest {
namespace {

class TitleTopRow : public TitleFixture {
protected:
    // The shown buttons' names, left to right, and the gaps between their centres.
    void ReadRow(std::vector<std::string>& names, std::vector<float>& gaps) const {
        std::vector<Platform::Node*> shown;
        for (const char* name : {"OnOption", "OnClickServerSync", "m_NoAds", "m_SoundOff"}) {
            if (Active(name)) shown.push_back(Named(name));
        }
        std::sort(shown.begin(), shown.end(), [](const Platform::Node* a, const Platform::Node* b) {
            return a->WorldRect().center().x < b->WorldRect().center().x;
        });
        names.clear();
        gaps.clear();
        for (size_t i = 0; i < shown.size(); ++i) {
            names.push_back(shown[i]->name());
            if (i > 0) gaps.push_back(shown[i]->anchoredPosition().x - shown[i - 1]->anchoredPosition().x);
        }
    }
    AppTest::ScriptedPurchases store_;
};

TEST_F(TitleTopRow, ShownButtonsCloseUpAgainstTheSoundButton) {
    const std::vector<float> even3(2, MetaGame::kTopRowStep), even4(3, MetaGame::kTopRowStep);
    std::vector<std::string> names;
    std::vector<float> gaps;

    Platform::PurchaseService::SetCurrent(&store_);
    StartTitle();
    Frames(10);  // the start-up reaches the store
    UIController::Refresh();
    ReadRow(names, gaps);
    EXPECT_EQ(names, (std::vector<std::string>{"OnOption", "OnClickServerSync", "m_NoAds", "m_SoundOff"}));
    EXPECT_EQ(gaps, even4) << "the ads removal on sale";

    App::AppCommon::SetIsNoADS(true);
    UIController::Refresh();
    ReadRow(names, gaps);
    EXPECT_EQ(names, (std::vector<std::string>{"OnOption", "OnClickServerSync", "m_SoundOff"}));
    EXPECT_EQ(gaps, even3) << "the ads removed: no hole before the sound button";
    Frames(5);  // and frames later nothing has put them back
    ReadRow(names, gaps);
    EXPECT_EQ(gaps, even3);

    App::AppCommon::SetIsNoADS(false);
    UIController::Refresh();
    ReadRow(names, gaps);
    EXPECT_EQ(gaps, even4) << "the button back in its place";
}

TEST_F(TitleTopRow, WithoutAStoreTheRowHasNoHoleEither) {
    StartTitle();
    Frames(10);
    std::vector<std::string> names;
    std::vector<float> gaps;
    ReadRow(names, gaps);
    EXPECT_EQ(names, (std::vector<std::string>{"OnOption", "OnClickServerSync", "m_SoundOff"}));
    EXPECT_EQ(gaps, std::vector<float>(2, MetaGame::kTopRowStep));
}

} // namespace
} // namespace TitleTest
