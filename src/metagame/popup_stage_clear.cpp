/*
 * Runs the popup after a finished stage, where the player buys the next play, shares the
 * screenshot or leaves. SetCost keeps the price in _continueCost, and OnRight checks, charges and
 * reports that same number, so what is shown is what is paid. SetShare and OnShare work together
 * in the same way through m_ShareRewardG, whose visibility tells whether a share still earns
 * coins. Coins and play counts live in WLUser. OnRight goes straight to the next stage, while
 * OnLeft and the close button go through OnClose back to the title.
 */
#include "metagame/popup_stage_clear.h"

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/title_services.h"
#include "metagame/title_ui_controller.h"
#include "metagame/top_hud.h"
#include "platform/culture.h"
#include "platform/image.h"
#include "platform/local_clock.h"
#include "platform/node.h"
#include "platform/sprite.h"
#include "platform/text.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

using App::SoundManager;
using Server::Static::GameSystems;
using VornUtil::ExtensionMethod;

namespace {

// This helper and SetText below accept null, so a node the scene does not have is passed over
// without a check at each call.
void SetActive(Platform::Node* node, bool active) {
    if (node) node->SetActive(active);
}

void SetText(Platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

// A setting missing from the table gives an empty string instead of an error.
std::string GameSystemsValue(GameSystems::ID id) {
    const auto row = Statics::ServerStatic::Get<GameSystems>(static_cast<int>(id));
    return row ? row->value : std::string();
}

int ShareRewardAmount() { return ExtensionMethod::IntValue(GameSystemsValue(GameSystems::ID::SHARE_REWARD)); }

// Replaces every occurrence of from, which must not be empty. The search goes on behind the
// inserted text, so a replacement that itself contains from is not replaced again. "{n} days" with
// "{n}" and "12" becomes "12 days".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

void PopupStageClear::Bind() {
    PopupConfirm::Bind();
    m_ScreenShot = FindUnder<Platform::Image>("m_ScreenShot");
    m_PlayCost = FindUnder<Platform::Text>("m_PlayCost");
    m_PlayFreeBtn = node()->FindDescendant("m_PlayFreeBtn");
    m_PlayExtraBtn = node()->FindDescendant("m_PlayExtraBtn");
    m_ExitBtnT = node()->FindDescendant("m_ExitBtnT");
    m_ShareRewardG = node()->FindDescendant("m_ShareRewardG");
    m_ShareReward = FindUnder<Platform::Text>("m_ShareReward");
    m_ShareRewardLabel = FindUnder<Platform::Text>("m_ShareRewardLabel");
    m_StreakBadge = node()->FindDescendant("m_StreakBadge");
    m_Streak = FindUnder<Platform::Text>("m_Streak");
    OnButton("m_PlayFreeBtn", [this] { OnRight(); });
    OnButton("m_PlayExtraBtn", [this] { OnRight(); });
    OnButton("m_ExitBtnT", [this] { OnLeft(); });
    OnButton("OnShare", [this] { OnShare(); });
}

void PopupStageClear::OnEnable() {
    SoundManager::PlayFX(WLSoundManager::SFX_clear, 0.3f);
    SetText(m_Title, ExtensionMethod::Locale("STAGECLER_REWARD_TITLE"));
    const int streak = MetaGame::UIController::CurrentStreak();
    // A streak of 0 hides the badge; from 1 on it shows, with the number in place of {n}.
    SetActive(m_StreakBadge, streak > 0);
    SetText(m_Streak, Replace(ExtensionMethod::Locale("STATS_STREAK_BADGE"), "{n}", std::to_string(streak)));
}

// Gives up only this popup's share of the screenshot; the picture lives on while another owner
// holds it. The popup needs a new SetShare before it can show or share a picture again.
void PopupStageClear::OnDisable() {
    _screenShot.reset();
    if (m_ScreenShot) m_ScreenShot->SetSprite(nullptr);
}

// Sets every button afresh, because the popup may still carry the state of an earlier showing,
// such as the exit button left by SetExitOnlyState.
void PopupStageClear::SetCost(int cost) {
    const int today = WLUser::TodayPlayCount();
    _continueCost = cost;
    SetActive(m_PlayFreeBtn, today < MetaGame::UIController::kFreePlays);
    // Both play buttons lead to OnRight; the count of today's plays decides which one is visible.
    // With 3 or 4 plays counted it is this one.
    SetActive(m_PlayExtraBtn, today == 3 || today == 4);
    SetActive(m_ExitBtnT, false);
    SetText(m_Label_BtnRight, ExtensionMethod::Locale("TITLE_LEBEL_CONTINUE"));
    if (m_PlayFreeBtn) {
        if (auto* label = m_PlayFreeBtn->GetComponentInChildren<Platform::Text>(true)) {
            label->SetText(ExtensionMethod::Locale("TITLE_LEBEL_CONTINUE"));
        }
    }
    // All slots of the play-day are used. The alert opens on top of this popup, and the code below
    // still prepares the buttons that appear once it is closed. If the alert cannot open, only its
    // texts are skipped.
    if (today >= MetaGame::UIController::kSlotCount) {
        PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
        if (alert) {
            SetText(alert->m_Contents, Replace(ExtensionMethod::Locale("STAGECLER_COMMING_SOON"), "{time}",
                                               GameSystemsValue(GameSystems::ID::PLAY_RESET_TIME_HOUR)));
            SetText(alert->m_Label_BtnOK, ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"));
        }
        // While stages remain, the paid button returns with the preview label and sells the next
        // play-day's first stage. Once the last stage is reached, the exit button is shown
        // instead.
        if (WLUser::LastPlayStep_1() < App::Wordlace::MAX_STAGE) {
            SetText(m_Label_BtnRight, ExtensionMethod::Locale("STAGECLER_PREVIEW"));
            SetActive(m_PlayExtraBtn, true);
            // The price table ends with the fifth slot; the next play-day's
            // first stage, bought early, costs the last price it lists.
            if (_continueCost == MetaGame::UIController::kNoFurtherPlay) {
                _continueCost = MetaGame::UIController::GetNextPlayDayCost();
            }
        } else {
            SetActive(m_ExitBtnT, true);
            if (m_ExitBtnT) m_ExitBtnT->SetAnchoredPosition(kExitOnlyPosition);
        }
    }
    // Written last, because the branch above may have replaced the price.
    SetText(m_PlayCost, Platform::Culture::FormatGrouped(_continueCost));
}

void PopupStageClear::SetShare(std::shared_ptr<const Platform::RgbImage> screenShot) {
    _screenShot = std::move(screenShot);
    if (m_ScreenShot) {
        // A null or empty picture clears the image, so no earlier screenshot stays visible.
        m_ScreenShot->SetSprite(_screenShot && !_screenShot->empty() ? Platform::Sprite::FromImage(*_screenShot)
                                                                     : nullptr);
    }
    const bool shareRewardOpen =
        Platform::LocalClock::Today().DayOfMonth() != WLUser::LastShareTime().DayOfMonth();
    // OnShare reads this node's active state to decide whether to pay, so hiding it also closes
    // the reward.
    SetActive(m_ShareRewardG, shareRewardOpen);
    if (shareRewardOpen) {
        SetText(m_ShareRewardLabel, ExtensionMethod::Locale("STAGECLER_SHARE_REWARD_LABEL"));
        SetText(m_ShareReward, Platform::Culture::FormatGrouped(ShareRewardAmount()));
    }
}

// Where SetCost is used on the same showing, this has to come after it, since SetCost hides the
// exit button and may show a play button.
void PopupStageClear::SetExitOnlyState() {
    SetActive(m_PlayFreeBtn, false);
    SetActive(m_PlayExtraBtn, false);
    // After a replay the exit button is the way back (with the close button).
    SetActive(m_ExitBtnT, true);
    if (m_ExitBtnT) m_ExitBtnT->SetAnchoredPosition(kExitOnlyPosition);
}

// The click is reported before the share is tried, so the analytics also count shares that did not
// go through.
void PopupStageClear::OnShare() {
    App::Wordlace::Analytics_Share();
    App::AppCommon* app = App::AppCommon::instance();
    // Only a share that happened pays: the picture saved and the text on the clipboard.
    if (!app || !app->ShareWithNative(_screenShot.get())) return;
    // A share without an open reward ends here: the picture is shared, but no coins are paid.
    if (!m_ShareRewardG || !m_ShareRewardG->activeSelf()) return;
    const int amount = ShareRewardAmount();
    if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
        alert->SetReward(RewardType::Coin, amount, false);
        SetText(alert->m_Title, ExtensionMethod::Locale("SHARE_REWARD_TITLE"));
    }
    // Outside the alert's block, so the coins are paid even when the alert could not be shown.
    WLUser::SetCash(WLUser::Cash() + amount);
    App::Wordlace::Analytics_CoinGetAcquire(App::Wordlace::Analytics_Acquire::share, amount);
    App::AppCommon::Analytics_EarnVirtualCurrency("CASH", amount);
    // The stored time keeps the reward closed when SetShare next looks on the same day, and hiding
    // the group below stops a second click on this showing from paying again.
    WLUser::SetLastShareTime(Platform::LocalClock::Now());
    SetActive(m_ShareRewardG, false);
}

void PopupStageClear::OnRight() {
    // Checked before anything is closed, counted or charged. With 80 coins and a price of 100 the
    // shop opens, this popup stays as it is, and the player can press again after buying coins.
    if (WLUser::Cash() < _continueCost) {
        PopupManager::ShowPopup(std::string("PopupCashShop"));
        return;
    }
    PopupConfirm::OnRight();
    // Closes this popup without going back to the title: the next stage follows.
    Popup::OnClose();
    // Named for the stage just finished.
    const std::string finished = App::Wordlace::AnalyticsStage();
    // With slots left, the present play count is stored as the paid one. With none left, setting
    // today's count to 0 starts the next play-day at its first slot.
    if (WLUser::TodayPlayCount() < MetaGame::UIController::kSlotCount) {
        WLUser::SetPaidPlayCount(WLUser::PlayCount());
        App::Wordlace::Analytics_PurchaseStageExtend(finished);
    } else {
        WLUser::SetTodayPlayCount(0);
        App::Wordlace::Analytics_PurchaseNextStageDay(App::Wordlace::Analytics_UIFunnel::stageclear, finished);
    }
    // A free play runs through the same lines: a price of 0 makes no sound and leaves the cash
    // unchanged, but is still reported as a spend of 0.
    if (_continueCost > 0) SoundManager::PlayFX(WLSoundManager::SFX_use_coin, 0);
    WLUser::SetCash(WLUser::Cash() - _continueCost);
    App::AppCommon::Analytics_SpendVirtualCurrency("CASH", _continueCost);
    // Comes last, so the stage starts with the counts and the cash already updated.
    MetaGame::UIController::PlayIngame();
}

void PopupStageClear::OnLeft() {
    PopupConfirm::OnLeft();
    OnClose();
}

// The way back to the title. OnRight calls Popup::OnClose directly to avoid these steps, so
// anything added here does not run when the player continues.
void PopupStageClear::OnClose() {
    Popup::OnClose();
    MetaGame::TopHud::Hide();
    MetaGame::UIController::ShowTitle();
    // Play counts divisible by six, such as 6, 12 and 18, bring up ShowEnjoy, unless IsReviewAsk
    // already answers true.
    if (WLUser::PlayCount() % 6 == 0 && !App::AppCommon::IsReviewAsk()) {
        if (App::AppCommon* app = App::AppCommon::instance()) app->ShowEnjoy();
    }
}
