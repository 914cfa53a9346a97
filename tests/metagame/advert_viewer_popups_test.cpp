// The native-advert popup filled from a shipped house advert (its texts, the
// install link, the banner away while it shows), and the stage viewer's rows
// (five stage numbers, a size header every 20 rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metagame/ingame_viewer_cell.h"
#include "metagame/popup_advertisement.h"
#include "metagame/popup_ingame_viewer.h"
#include "metagame/title_test_support.h"
#include "metagame/top_hud.h"
#include "platform/activity_log.h"
#include "platform/house_ad_catalogue.h"
#include "platform/image.h"
#include "platform/list_view.h"
#include "platform/text.h"

namespace TitleTest {
namespace {

using MetaGame::IngameViewerCell;
using MetaGame::PopupAdvertisement;
using MetaGame::PopupIngameViewer;
using VornUtil::ExtensionMethod;

using AdvertAndViewerPopups = TitleFixture;

TEST_F(AdvertAndViewerPopups, TheAdvertPopupShowsAHouseAdvertAndInstallOpensItsLink) {
    StartTitle();
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    Platform::HouseAdCatalogue catalogue;
    // Pick may find nothing for a kind and language, so the result is checked before it is used.
    const std::optional<Platform::AdCreative> creative = catalogue.Pick(Platform::AdKind::Interstitial, "en");
    ASSERT_TRUE(creative);
    ASSERT_FALSE(creative->link.empty());
    // The banner is put up first; otherwise finding it hidden below would not show that the popup
    // hid it.
    MetaGame::TopHud::Show(0);
    auto* popup = PopupManager::ShowPopup<PopupAdvertisement>();
    ASSERT_NE(popup, nullptr);
    popup->SetCreative(*creative);
    EXPECT_FALSE(MetaGame::TopHud::isShow);
    EXPECT_EQ(popup->m_Title->text(), ExtensionMethod::Locale("NATIVE_AD_TITLE"));
    // The right button installs and the left one offers the ads removal; the OnRight calls below
    // depend on this order.
    EXPECT_EQ(popup->m_Label_BtnRight->text(), ExtensionMethod::Locale("NATIVE_AD_LABEL_INSTALL"));
    EXPECT_EQ(popup->m_Label_BtnLeft->text(), ExtensionMethod::Locale("NATIVE_AD_LABEL_REMOVE_AD"));
    EXPECT_EQ(popup->m_AdTitle->text(), creative->title);
    EXPECT_EQ(popup->m_AdDescription->text(), creative->text);
    EXPECT_EQ(popup->m_AdChoicesLabel->text(), ExtensionMethod::Locale("AD_MARK"));
    EXPECT_NE(popup->m_AdImage->sprite(), nullptr);

    // Empties the list of opened links, so that what follows can only come from the button.
    Platform::ActivityLog::TakeOpened();
    popup->OnRight();
    EXPECT_EQ(Platform::ActivityLog::TakeOpened(), std::vector<std::string>{creative->link});
    // The install event is the opener's, once; the popup stays.
    popup->OnRight();
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());
    EXPECT_EQ(PopupManager::GetCurrentPopup(), popup);
    // Only closing takes the popup down, and the title screen must then be active again.
    popup->OnClose();
    EXPECT_EQ(PopupManager::GetPopupCount(), 0);
    EXPECT_TRUE(UIController::singleton->m_Title->activeSelf()) << "back on the title";
}

// Stage numbers start again with every block of 20 rows, so a row begins at (row % 20) * 5 + 1.
// Row 19 gives 96, row 21 gives 6 and row 99, the twentieth of its block, gives 96 again. Rows 60
// and 80 carry the same size but are separate blocks, each with its own header and numbers from 1.
TEST_F(AdvertAndViewerPopups, ViewerRowsListFiveStagesWithASizeHeaderEveryTwentyRows) {
    StartTitle();
    auto* viewer = PopupManager::ShowPopup<PopupIngameViewer>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->m_ScrollView, nullptr);
    EXPECT_EQ(viewer->m_ScrollView->itemCount(), PopupIngameViewer::kRows);
    // The rows are picked around the block edges: the first and last rows of a block, and the one
    // right after a header.
    const struct {
        int row;
        const char* header;  // "" for none
        std::vector<std::string> stages;
    } cases[] = {
        {0, "5X5", {"1", "2", "3", "4", "5"}},
        {19, "", {"96", "97", "98", "99", "100"}},
        {20, "7X7", {"1", "2", "3", "4", "5"}},
        {21, "", {"6", "7", "8", "9", "10"}},
        {40, "9X9", {"1", "2", "3", "4", "5"}},
        {60, "10X10", {"1", "2", "3", "4", "5"}},
        {80, "10X10", {"1", "2", "3", "4", "5"}},
        {99, "", {"96", "97", "98", "99", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The row is scrolled to and given a frame before its cell is asked for, so the test does
        // not assume that distant rows have a cell beforehand.
        viewer->m_ScrollView->ScrollTo(c.row);
        Frames(1);
        Platform::Node* cell = viewer->m_ScrollView->CellFor(c.row);
        ASSERT_NE(cell, nullptr);
        auto* row = cell->GetComponent<IngameViewerCell>();
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->m_Stages.size(), 5u);
        // All five texts are gathered first, so a mismatch prints the whole row.
        std::vector<std::string> shown;
        for (Platform::Text* stage : row->m_Stages) shown.push_back(stage->text());
        EXPECT_EQ(shown, c.stages);
        // An empty header string has '\0' as its first character, so the header object must then
        // be hidden. Its label is compared only when the header is shown.
        EXPECT_EQ(row->m_LableG->activeSelf(), *c.header != '\0');
        if (*c.header) {
            EXPECT_EQ(row->m_Label->text(), c.header);
        }
    }
}

TEST_F(AdvertAndViewerPopups, AStageOfTheViewerOpensTheInGameScreenAndClosesIt) {
    StartTitle();
    auto* viewer = PopupManager::ShowPopup<PopupIngameViewer>();
    ASSERT_NE(viewer, nullptr);
    Frames(2);
    Platform::Node* cell = viewer->m_ScrollView->CellFor(0);
    ASSERT_NE(cell, nullptr);
    // Calls the cell's handler directly instead of simulating a tap. Choosing a stage must close
    // the viewer itself, as no popup may remain, and hide both the top banner and the title.
    cell->GetComponent<IngameViewerCell>()->OnSelected(0);
    EXPECT_EQ(PopupManager::GetPopupCount(), 0);
    EXPECT_FALSE(MetaGame::TopHud::isShow);
    EXPECT_FALSE(UIController::singleton->m_Title->activeSelf());
}

} // namespace
} // namespace TitleTest
