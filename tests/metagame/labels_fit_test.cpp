// Every screen and popup of the daily flow, in every language, laid out at the
// full 720x1280 screen: each shown label's text fits its box, no label is
// drawn over a picture or another label beside it (a background that holds
// the whole label is not "beside" it), and a popup's title reads clearly on
// its band. An alert without a title leaves no empty strip at its top, and
// the mission banner stays under the dimming of popups over the stage. The mission banner never crosses the
// in-game buttons while it slides. The title keeps every button and picture
// out from under the advert banner at either edge, and puts them back when
// the banner goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ad_manager.h"
#include "app/iap_manager.h"
#include "data/keyed_settings.h"
#include "metagame/popup_advertisement.h"
#include "metagame/popup_buy_item.h"
#include "metagame/popup_cash_shop.h"
#include "metagame/popup_ingame_viewer.h"
#include "metagame/popup_language.h"
#include "metagame/popup_no_ads.h"
#include "metagame/popup_option.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/popup_stage_clear.h"
#include "metagame/popup_stage_clear_reward.h"
#include "metagame/title_test_support.h"
#include "metagame/top_hud.h"
#include "platform/ad_overlay.h"
#include "platform/advertising.h"
#include "platform/capture.h"
#include "platform/button.h"
#include "platform/house_ad_catalogue.h"
#include "platform/image.h"
#include "platform/text.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"

namespace TitleTest {
namespace {

using App::AppCommon;
using Platform::Node;
using Platform::Rect;
using Platform::Text;
using Lang = App::AppCommon::ELanguage;

constexpr Lang kLanguages[] = {Lang::Ko, Lang::En, Lang::Ja, Lang::Zh_Simp, Lang::Zh_Trad,
                               Lang::De, Lang::Fr, Lang::Es, Lang::Th, Lang::Id};
// Overlaps thinner than this (world units) are anti-aliased edges, not faults.
constexpr float kSlack = 2;

bool Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.x, b.x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

// Two texts need a little air between them to read as two.
constexpr float kTextGap = 3;

Rect Grown(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool Holds(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x + kSlack && outer.y <= inner.y + kSlack && outer.max().x >= inner.max().x - kSlack &&
           outer.max().y >= inner.max().y - kSlack;
}

// Where the label's text is drawn, in world units.
Rect Drawn(Text& label) {
    const Platform::TextLayout& layout = label.UpdateLayout();
    const Rect box = label.node()->WorldRect();
    // Layout pixels to world units; the last line's room for a next line is not drawn.
    const float perUnit = Platform::Screen::canvasScale();
    const float spare = layout.lineCount > 0 ? 0.25f * layout.height / static_cast<float>(layout.lineCount) : 0;
    const float w = layout.width / perUnit, h = (layout.height - spare) / perUnit;
    const int column = static_cast<int>(label.alignment()) % 3, row = static_cast<int>(label.alignment()) / 3;
    const float x = box.x + (column == 0 ? 0 : column == 1 ? (box.width - w) / 2 : box.width - w);
    // Rows count from the top; world y grows upwards.
    const float y = box.max().y - h - (row == 0 ? 0 : row == 1 ? (box.height - h) / 2 : box.height - h);
    return {x, y, w, h};
}

bool ShownPicture(Node& node) {
    auto* image = node.GetComponent<Platform::Image>();
    return node.activeInHierarchy() && image && image->enabled() && image->color().a > 0.05f;
}

Text* ShownLabel(Node& node) {
    auto* text = node.GetComponent<Text>();
    return node.activeInHierarchy() && text && text->enabled() && !text->text().empty() ? text : nullptr;
}

void AddWithDescendants(Node& node, std::vector<Node*>& out) {
    if (!node.activeInHierarchy()) return;
    out.push_back(&node);
    for (size_t i = 0; i < node.childCount(); ++i) AddWithDescendants(*node.GetChild(i), out);
}

// WCAG relative luminance and contrast ratio.
float Luminance(const Platform::Color& c) {
    const auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

float Contrast(const Platform::Color& a, const Platform::Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The colour the picture of node paints at a world point, if it paints it (mostly) opaque.
std::optional<Platform::Color> PaintedAt(Node& node, Platform::Vector2 point) {
    if (!ShownPicture(node)) return std::nullopt;
    const Rect rect = node.WorldRect();
    if (point.x < rect.x || point.x > rect.max().x || point.y < rect.y || point.y > rect.max().y) return std::nullopt;
    auto* image = node.GetComponent<Platform::Image>();
    Platform::Color colour = image->color() * image->tint();
    if (const Platform::SpriteRef& sprite = image->sprite()) {
        // Rows of the sprite count from the top; world y grows upwards.
        const int x = std::clamp(static_cast<int>((point.x - rect.x) / rect.width * static_cast<float>(sprite->width())), 0, sprite->width() - 1);
        const int y = std::clamp(static_cast<int>((rect.max().y - point.y) / rect.height * static_cast<float>(sprite->height())), 0, sprite->height() - 1);
        const uint8_t* px = &sprite->rgba()[(static_cast<size_t>(y) * static_cast<size_t>(sprite->width()) + static_cast<size_t>(x)) * 4];
        colour = colour * Platform::Color{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    }
    if (colour.a < 0.5f) return std::nullopt;
    return colour;
}

// A shown popup title against the band drawn under it: the top-most picture
// among the siblings before it, else its popup's frame, beside its text.
void InspectTitle(Text& title, const std::string& where, std::vector<std::string>& faults) {
    Node& label = *title.node();
    Node* popup = label.parent();
    const Rect box = label.WorldRect();
    const Platform::Vector2 beside{box.x + 6, box.center().y};
    std::optional<Platform::Color> band;
    for (int i = label.GetSiblingIndex() - 1; i >= 0 && !band; --i) band = PaintedAt(*popup->GetChild(static_cast<size_t>(i)), beside);
    if (!band) band = PaintedAt(*popup, beside);
    if (!band) return;
    constexpr float kReadable = 4.5f;
    const float ratio = Contrast(title.color(), *band);
    if (ratio < kReadable) faults.push_back(where + ": the title '" + title.text() + "' of " + popup->Path() + " has contrast " + std::to_string(ratio) + ":1 on its band");
}

// Every fault under root, one line each.
void Inspect(Node& root, const std::string& where, std::vector<std::string>& faults) {
    for (size_t i = 0; i < root.childCount(); ++i) {
        Node& child = *root.GetChild(i);
        if (!child.activeInHierarchy()) continue;
        Inspect(child, where, faults);
        Text* label = ShownLabel(child);
        if (!label) continue;
        const Rect drawn = Drawn(*label);
        if (!label->Fits()) faults.push_back(where + ": '" + label->text() + "' does not fit " + child.Path());
        if (child.name() == "m_Title") InspectTitle(*label, where, faults);
        // Its siblings with what they hold, and its own children.
        std::vector<Node*> beside;
        for (size_t j = 0; j < root.childCount(); ++j) {
            if (j != i) AddWithDescendants(*root.GetChild(j), beside);
        }
        for (size_t j = 0; j < child.childCount(); ++j) AddWithDescendants(*child.GetChild(j), beside);
        for (Node* other : beside) {
            const Rect rect = other->WorldRect();
            const bool picture = ShownPicture(*other) && !Holds(rect, child.WorldRect());
            Text* otherLabel = ShownLabel(*other);
            const bool clash = (picture && Overlap(drawn, rect)) || (otherLabel && Overlap(Grown(drawn, kTextGap), Grown(Drawn(*otherLabel), kTextGap)));
            if (clash) faults.push_back(where + ": '" + label->text() + "' is drawn over " + other->Path());
        }
    }
}

class LabelsFit : public FullScreenTitleFixture {
protected:
    void SetUp() override {
        FullScreenTitleFixture::SetUp();
        WLUser::SetCash(5000);
    }

    void Check(const std::string& screen) {
        Frames(24);  // show animations over
        const std::string where = std::string(MemberNames(Lang{})[static_cast<size_t>(AppCommon::Language())]) +
                                  " " + screen;
        Inspect(Platform::Scene::Root(), where, faults_);
    }

    void TitleInEachMode() {
        const struct {
            const char* mode;
            int today, plays, paid, step1;
        } modes[] = {{"new", 0, 0, 0, 0}, {"played", 2, 2, 0, 2}, {"count-down", 3, 3, 0, 3}, {"coming soon", 3, 3, 0, 250}};
        for (const auto& m : modes) {
            WLUser::SetTodayPlayCount(m.today);
            WLUser::SetPlayCount(m.plays);
            WLUser::SetPaidPlayCount(m.paid);
            WLUser::SetLastPlayStep_1(m.step1);
            UIController::ShowTitle();
            Check(std::string("title ") + m.mode);
        }
        WLUser::SetLastPlayStep_1(0);
    }

    void InGameWithItsPopups() {
        WLUser::SetTodayPlayCount(0);
        UIController::PlayIngame();
        Frames(60);  // the mission banner at rest
        Check("in-game, mission banner");
        InGame::UIController::singleton->OnExit();
        Check("exit question");
        CloseAllPopups();
        InGame::UIController::singleton->OnReport();
        Check("report");
        CloseAllPopups();
    }

    void ClearPopups() {
        for (const int today : {0, 3, 4}) {
            WLUser::SetTodayPlayCount(today);
            UIController::OnPlayEnd(true);
            Frames(2);
            Check("clear popups after play " + std::to_string(today + 1));
            CloseAllPopups();
        }
        if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
            alert->SetReward(RewardType::Hint, 3, true);
            Check("reward alert with the extra bonus");
        }
        CloseAllPopups();
    }

    // Offline: the inbox holds the advert offer and the timed gifts.
    void OnlinePopups() {
        UIController::OnClickMsg();
        Check("inbox");
        CloseAllPopups();
        UIController::OnClickAccount();
        Check("account");
        CloseAllPopups();
        UIController::OnClickServerSync();
        Check("restore question");
        CloseAllPopups();
    }

    // The shops (the coin shop in its three sizes), the option, language and
    // stage-viewer popups.
    void ShopAndOptionPopups() {
        using namespace MetaGame;
        App::IapManager::Reset();
        PopupManager::ShowPopup<PopupCashShop>();
        Check("coin shop without a store");
        CloseAllPopups();
        Platform::PurchaseService::SetCurrent(&store_);
        using Server::Static::GameSystems;
        App::IapManager::Init(nullptr,
                              {GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1),
                               GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_2)},
                              {Statics::Systems::Get(Statics::Systems::ID::INAPP_ID_NO_ADS)});
        WLUser::SetLastShopAdsTime(Platform::DateTime{2026, 12, 1, 9, 0, 0});
        PopupManager::ShowPopup<PopupCashShop>();
        Check("coin shop with the advert offer");
        CloseAllPopups();
        WLUser::SetLastShopAdsTime(Platform::LocalClock::Now());
        PopupManager::ShowPopup<PopupCashShop>();
        Check("coin shop after the advert offer");
        CloseAllPopups();
        PopupManager::ShowPopup<PopupNoAds>();
        Check("ads removal");
        CloseAllPopups();
        App::IapManager::Reset();
        PopupManager::ShowPopup<PopupBuyItem>();
        Check("hint purchase");
        CloseAllPopups();
        PopupManager::ShowPopup<PopupOption>();
        Check("options");
        PopupManager::ShowPopup<PopupLanguage>();
        Check("languages");
        CloseAllPopups();
        PopupManager::ShowPopup<PopupIngameViewer>();
        Check("stage viewer");
        CloseAllPopups();
        if (auto* advert = PopupManager::ShowPopup<PopupAdvertisement>()) {
            if (auto creative = Platform::HouseAdCatalogue().Pick(Platform::AdKind::Interstitial, AdLanguage())) {
                advert->SetCreative(*creative);
            }
        }
        Check("native advert");
        CloseAllPopups();
    }

    // The house adverts' language of the current text language ("en", "zh_simp").
    static std::string AdLanguage() { return App::AdManager::CurrentTexts().language; }

    AppTest::ScriptedPurchases store_;
    std::vector<std::string> faults_;
};

TEST_F(LabelsFit, EveryScreenAndPopupInEveryLanguage) {
    for (const Lang language : kLanguages) {
        AppCommon::SetLanguage(language);
        TitleInEachMode();
        InGameWithItsPopups();
        ClearPopups();
        OnlinePopups();
        ShopAndOptionPopups();
    }
    for (const std::string& fault : faults_) ADD_FAILURE() << fault;
}

// Every creative of the shipped catalogue as the overlay shows it (the banner
// strip, the interstitial, the rewarded advert with its count-down), in every
// language; the pictures go to <build>/advert-shots/ for people to look at.
TEST_F(LabelsFit, EveryShippedAdvertInEveryLanguage) {
    std::ifstream file(std::string(WORDLACE_SOURCE_ASSETS) + "/text/ads/house_ads.json");
    const auto document = Platform::ParseJson(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(document && document->contains("creatives"));
    Platform::AdOverlay* overlay = Platform::AdOverlay::Get();
    ASSERT_NE(overlay, nullptr);
    const std::filesystem::path shots = std::filesystem::path(WORDLACE_BUILD_DIR) / "advert-shots";
    std::filesystem::create_directories(shots);
    for (const Lang language : kLanguages) {
        AppCommon::SetLanguage(language);
        const Platform::AdTexts texts = App::AdManager::CurrentTexts();
        overlay->SetTexts(texts);
        for (const Platform::OrderedJson& entry : (*document)["creatives"]) {
            const std::string id = Platform::ReadString(entry, "id");
            const auto kind = Platform::AdKindFromName(Platform::ReadString(entry, "kind"));
            ASSERT_TRUE(kind) << id;
            const auto creative =
                Platform::HouseAdCatalogue(Platform::OrderedJson{{"creatives", {entry}}}).Pick(*kind, texts.language);
            ASSERT_TRUE(creative) << id;
            if (*kind == Platform::AdKind::Banner) {
                overlay->ShowBanner(*creative, Platform::AdPosition::Bottom, nullptr);
            } else {
                overlay->ShowFull(*creative, nullptr, nullptr);
            }
            Frames(3);
            Inspect(*overlay->node(), texts.language + " advert " + id, faults_);
            if (const auto image = Platform::Capture::FullScreen()) {
                EXPECT_TRUE(Platform::WritePng(*image, (shots / (id + "_" + texts.language + ".png")).string()));
            }
            overlay->HideBanner();
            overlay->HideFull();
        }
    }
    for (const std::string& fault : faults_) ADD_FAILURE() << fault;
}

// Where the title's controls sit, by path.
std::vector<std::pair<std::string, Rect>> TitleControls() {
    std::vector<Node*> nodes;
    AddWithDescendants(*UIController::singleton->m_Title->Find("Safe"), nodes);
    std::vector<std::pair<std::string, Rect>> out;
    for (Node* node : nodes) {
        if (node->GetComponent<Platform::Button>() || ShownPicture(*node)) out.emplace_back(node->Path(), node->WorldRect());
    }
    return out;
}

// The title's parts (the safe area's children, still or animated within) and where they sit.
std::vector<std::pair<std::string, Rect>> SafeAreaParts() {
    const Node& safe = *UIController::singleton->m_Title->Find("Safe");
    std::vector<std::pair<std::string, Rect>> out;
    for (size_t i = 0; i < safe.childCount(); ++i) out.emplace_back(safe.GetChild(i)->Path(), safe.GetChild(i)->WorldRect());
    return out;
}

TEST_F(LabelsFit, TheTitleKeepsItsControlsOutFromUnderTheBannerAtEitherEdge) {
    const std::string unit = Statics::Systems::Get(Statics::Systems::ID::AD_ID_BANNER_AOS);
    for (const Lang language : {Lang::Ko, Lang::En}) {
        AppCommon::SetLanguage(language);
        for (const int today : {0, 2}) {  // the post alone; the post with the replay row
            WLUser::SetTodayPlayCount(today);
            WLUser::SetPlayCount(today);
            WLUser::SetLastPlayStep_1(today);
            UIController::ShowTitle();
            App::AdManager::CloseBanner();
            Frames(4);
            EXPECT_EQ(Active("m_ReplayButtons"), today > 0);
            const auto without = SafeAreaParts();
            for (const auto edge : {Platform::AdPosition::Top, Platform::AdPosition::Bottom}) {
                const bool top = edge == Platform::AdPosition::Top;
                const std::string where = std::string(top ? "top" : "bottom") + " banner, play " +
                                          std::to_string(today) + " " +
                                          std::string(MemberNames(Lang{})[static_cast<size_t>(language)]);
                App::AdManager::RequestBanner(unit, edge);
                Check("title, " + where);
                const auto strip = Platform::Advertising::Current().ShownBannerRect();
                ASSERT_TRUE(strip.has_value()) << where;
                EXPECT_EQ(strip->center().y > Title().m_Title->WorldRect().center().y, top) << where;
                for (const auto& [path, rect] : TitleControls()) {
                    EXPECT_FALSE(Overlap(rect, *strip)) << where << ": " << path << " is under the banner";
                }
                // The banner gone, every part is back where it was.
                App::AdManager::CloseBanner();
                Frames(2);
                EXPECT_FALSE(Platform::Advertising::Current().ShownBannerRect().has_value());
                const auto after = SafeAreaParts();
                ASSERT_EQ(after.size(), without.size()) << where;
                for (size_t i = 0; i < after.size(); ++i) {
                    EXPECT_EQ(after[i].second, without[i].second) << where << ": " << after[i].first;
                }
            }
        }
    }
    for (const std::string& fault : faults_) ADD_FAILURE() << fault;
}

TEST_F(LabelsFit, TheMissionBannerNeverCrossesTheInGameButtons) {
    UIController::PlayIngame();
    Node* banner = MetaGame::TopHud::singleton->m_MissionG;
    int shownFrames = 0;
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        if (!banner->activeInHierarchy()) continue;
        ++shownFrames;
        for (const char* button : {"OnReport", "OnExit"}) {
            Node* b = Named(button);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(Overlap(banner->WorldRect(), b->WorldRect())) << button << " at frame " << frame;
        }
    }
    EXPECT_GT(shownFrames, 100) << "the banner was shown";
}

TEST_F(LabelsFit, AnAlertWithoutATitleRaisesItsBodyWhereTheBandWas) {
    for (const Lang language : {Lang::Ko, Lang::En}) {
        AppCommon::SetLanguage(language);
        const auto open = [this](const std::string& title) {
            auto* alert = PopupManager::ShowPopup<PopupAlert>();
            alert->m_Title->SetText(title);
            alert->m_Contents->SetText(VornUtil::ExtensionMethod::Locale("INGAME_QUIT_CONTENTS"));
            Frames(24);
            return alert;
        };
        PopupAlert* alert = open(VornUtil::ExtensionMethod::Locale("DAILYBONUS_TITLE"));
        Node* band = alert->node()->Find("TitleBand");
        Node* body = alert->node()->Find("Body");
        ASSERT_NE(band, nullptr);
        ASSERT_NE(body, nullptr);
        const Rect titledBand = band->WorldRect(), titledBody = body->WorldRect();
        const Rect titledContents = alert->m_Contents->node()->WorldRect();
        CloseAllPopups();

        open("");
        const std::string where = std::string(MemberNames(Lang{})[static_cast<size_t>(language)]) + " untitled alert";
        EXPECT_FALSE(band->activeInHierarchy()) << where;
        const Rect frame = alert->node()->WorldRect(), untitledBody = body->WorldRect();
        // The panel's top margin is its side margin, and it keeps its bottom edge.
        EXPECT_NEAR(frame.max().y - untitledBody.max().y, untitledBody.x - frame.x, 1) << where;
        EXPECT_GT(untitledBody.max().y, titledBand.y) << where;
        EXPECT_NEAR(untitledBody.y, titledBody.y, 0.5) << where;
        // The text rises too, as far as the close button lets it.
        const Rect contents = alert->m_Contents->node()->WorldRect();
        EXPECT_GT(contents.max().y, titledContents.max().y + 60) << where;
        EXPECT_LE(contents.max().y, alert->node()->Find("OnClose")->WorldRect().y) << where;
        EXPECT_NEAR(contents.y, titledContents.y, 0.5) << where;
        EXPECT_TRUE(Holds(untitledBody, contents)) << where;
        Check("untitled alert");
        CloseAllPopups();

        // A title again puts everything back.
        open(VornUtil::ExtensionMethod::Locale("DAILYBONUS_TITLE"));
        EXPECT_EQ(body->WorldRect(), titledBody) << where;
        EXPECT_EQ(alert->m_Contents->node()->WorldRect(), titledContents) << where;
        CloseAllPopups();
    }
    for (const std::string& fault : faults_) ADD_FAILURE() << fault;
}

// Pre-order position of every node under the root: later is drawn on top.
std::vector<const Node*> DrawOrder() {
    std::vector<const Node*> order;
    const std::function<void(const Node&)> walk = [&](const Node& node) {
        order.push_back(&node);
        for (size_t i = 0; i < node.childCount(); ++i) walk(*node.GetChild(i));
    };
    walk(Platform::Scene::Root());
    return order;
}

TEST_F(LabelsFit, TheMissionBannerStaysUnderTheDimmingOfTheClearPopups) {
    WLUser::SetTodayPlayCount(0);
    UIController::PlayIngame();
    Frames(60);
    UIController::OnPlayEnd(true);  // the mission won: its banner shows as completed
    Frames(24);
    ASSERT_GT(PopupManager::GetPopupCount(), 0);
    Node* banner = MetaGame::TopHud::singleton->m_MissionG;
    Node* blocker = PopupManager::singleton->m_Blocker;
    ASSERT_TRUE(banner->activeInHierarchy());
    ASSERT_TRUE(blocker->activeInHierarchy());
    const std::vector<const Node*> order = DrawOrder();
    const auto at = [&order](const Node* node) { return std::find(order.begin(), order.end(), node) - order.begin(); };
    EXPECT_LT(at(banner), at(blocker)) << "the mission banner is drawn over the dimming";
    // The coin count still shows over the popups that pay coins.
    EXPECT_GT(at(MetaGame::TopHud::singleton->m_Obj), at(blocker));
}

} // namespace
} // namespace TitleTest
