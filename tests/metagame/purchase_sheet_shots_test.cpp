// Pictures of the store's purchase sheet over the title, for a coin pack and
// the ads removal, in Korean, English, Thai and German, at the full 720x1280
// screen, written to <build>/language-shots/; every label of the sheet fits
// its box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/keyed_settings.h"
#include "game/desktop_store.h"
#include "metagame/title_test_support.h"
#include "platform/capture.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace TitleTest {
namespace {

using Lang = App::AppCommon::ELanguage;

// The fixture swaps the base class's screen for a full-size one, and the test drives one sheet
// through two products in four languages. For each pair it describes the product, shows the sheet,
// lets two frames pass, measures the labels and writes the picture.
class PurchaseSheetShots : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        // Releasing the old backend first keeps two from being alive at once; a plain assignment
        // would build the new one before dropping the old. The title starts after the swap, so it
        // comes up on the 720x1280 screen.
        backend_.reset();
        backend_ = Platform::HeadlessBackend::Create(720, 1280);
        ASSERT_NE(backend_, nullptr);
        StartTitle();
        dir_ = std::filesystem::path(WORDLACE_BUILD_DIR) / "language-shots";
        std::filesystem::create_directories(dir_);
    }

    // The currency code is held apart from the price string, which carries just the number, such
    // as "1.99".
    static Platform::Product Product(const std::string& id, Platform::ProductType type, const char* price) {
        Platform::Product p;
        p.definition = {id, type};
        p.isoCurrencyCode = "USD";
        p.localizedPriceString = price;
        return p;
    }

    std::filesystem::path dir_;
};

TEST_F(PurchaseSheetShots, ACoinPackAndTheAdsRemovalInFourLanguages) {
    const Platform::Product pack = Product(Server::Static::GameSystems::Get(Server::Static::GameSystems::ID::INAPP_ID_BUY_COIN_1),
                                           Platform::ProductType::Consumable, "1.99");
    const Platform::Product noAds = Product(Statics::Systems::Get(Statics::Systems::ID::INAPP_ID_NO_ADS),
                                            Platform::ProductType::NonConsumable, "2.99");
    const struct {
        Lang language;
        const char* tag;
    } languages[] = {{Lang::Ko, "ko"}, {Lang::En, "en"}, {Lang::Th, "th"}, {Lang::De, "de"}};
    // One sheet serves all eight pictures, so Show has to replace the texts left from the product
    // before.
    Platform::PurchaseSheet sheet;
    for (const auto& l : languages) {
        // The language is set before the product is described and the sheet shown, so both work
        // under it.
        App::AppCommon::SetLanguage(l.language);
        for (const Platform::Product* product : {&pack, &noAds}) {
            SCOPED_TRACE(std::string(l.tag) + " " + product->definition.id);
            const Platform::PurchaseSheetContent content = App::DescribeForSheet(*product);
            // Just the coin pack has an amount to look for; the item text of the ads removal is
            // checked further down for being filled and fitting.
            EXPECT_NE(content.item.find(product == &pack ? "x1,000" : ""), std::string::npos);
            sheet.Show(content, [] {}, [] {});
            Frames(2);
            Platform::Node* root = Platform::Scene::Root().Find("PurchaseSheet");
            ASSERT_TRUE(root && root->activeSelf());
            for (const char* name : {"m_Heading", "m_Item", "m_Price", "m_Note", "m_BuyLabel", "m_CancelLabel"}) {
                Platform::Text* text = root->FindDescendant(name)->GetComponent<Platform::Text>();
                // Texts change length with the language, so the layout is brought up to date
                // before Fits judges it.
                text->UpdateLayout();
                EXPECT_FALSE(text->text().empty()) << name;
                EXPECT_TRUE(text->Fits()) << name << ": " << text->text();
            }
            const auto image = Platform::Capture::FullScreen();
            ASSERT_TRUE(image);
            // Product and language both go into the name, as in purchase_sheet_coins_ko.png, so
            // that no picture overwrites another of the same run.
            const std::string name = std::string("purchase_sheet_") + (product == &pack ? "coins_" : "noads_") + l.tag;
            EXPECT_TRUE(Platform::WritePng(*image, (dir_ / (name + ".png")).string()));
            sheet.Hide();
        }
    }
}

} // namespace
} // namespace TitleTest
