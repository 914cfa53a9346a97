/*
 * Builds the inbox anew at each showing and pays out what the player accepts. OnEnable gathers the
 * advert offer, the unclaimed timed gifts and the stored server messages into msgList, with
 * confirmedList running beside it index for index. AcceptMsg marks an entry and hands it to the
 * handler for its type. The handlers differ in when they pay: a server gift after the service
 * answers, an advert after it is watched, a timed gift when its alert closes.
 */
#include "metagame/popup_message_box.h"

#include <fmt/format.h>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "messages/server_data.h"
#include "metagame/message_cell.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/title_services.h"
#include "metagame/top_hud.h"
#include "platform/link_opener.h"
#include "platform/list_view.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "ui/popup_manager.h"

namespace MetaGame {

using App::Wordlace;
using Server::Data::Message;
using Server::Static::MessageReward;
using VornUtil::ExtensionMethod;

namespace {

// Read from the settings table at each call, both for the amount offered and for the amount paid.
int AdReward() { return VornUtil::ExtensionMethod::IntValue(Statics::Systems::Get(Statics::Systems::ID::AD_REWARD)); }

// Only displays a reward and credits nothing. It returns null when the popup does not open, which
// matters to AcceptTimedGift because that hangs its payout on the alert.
PopupRewardAlert* ShowRewardAlert(RewardType type, int count, bool extra, const char* titleKey) {
    auto* alert = PopupManager::ShowPopup<PopupRewardAlert>();
    if (!alert) return nullptr;
    alert->SetReward(type, count, extra);
    if (alert->m_Title) alert->m_Title->SetText(ExtensionMethod::Locale(titleKey));
    return alert;
}

} // namespace

void PopupMessageBox::Bind() {
    Popup::Bind();
    if (Platform::Node* list = node()->FindDescendant("mScrollView")) mScrollView = list->GetComponent<Platform::ListView>();
    if (!mScrollView) {
        Debug::LogError("PopupMessageBox: no list view named mScrollView");
        return;
    }
    // Each cell is given this popup, whose AcceptMsg its button calls with the entry's index.
    mScrollView->onCellCreated = [this](Platform::Node* cell) { cell->AddComponent<MessageCell>()->Bind(this); };
    mScrollView->onUpdateItem = [](Platform::Node* cell, int index) {
        if (auto* row = cell->GetComponent<MessageCell>()) row->onUpdateItem(index);
    };
}

void PopupMessageBox::OnEnable() {
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("INBOX_TITLE"));
    const auto user = App::AppCommon::CurrentUserId();
    if (m_Contents) m_Contents->SetText(user ? "User Id " + *user : std::string());
    msgList.clear();
    confirmedList.clear();
    AddAdOffer();
    TitleServices::RequestRewardAd();
    AddTimedGifts();
    if (Server::Data::ServerData* store = Server::Data::ServerData::singleton) {
        msgList.insert(msgList.end(), store->messageList.begin(), store->messageList.end());
    }
    // Sized after the last entry is added: AcceptMsg checks an index against msgList alone and
    // then writes to confirmedList, so the two must be equally long.
    confirmedList.assign(msgList.size(), false);

    TopHud::Show(0);
    if (mScrollView) {
        mScrollView->SetItemCount(static_cast<int>(msgList.size()));
        // The first showing sets only the item count; the explicit redraw starts with the second,
        // once initFlag is true.
        if (initFlag) mScrollView->Refresh();
    }
    Debug::Log(fmt::format("initFlag : {}", initFlag));
    initFlag = true;
}

void PopupMessageBox::OnDisable() { TopHud::Hide(); }

void PopupMessageBox::AddAdOffer() {
    const int amount = AdReward();
    Message offer;
    offer.type = static_cast<int>(Message::EType::AD);
    offer.tm = WLUser::FormatTime(Platform::LocalClock::Now());
    offer.msg = ExtensionMethod::Locale("INBOX_AD_OFFER", "{n}", std::to_string(amount));
    offer.expire_day = -1;
    offer.cash = amount;
    offer.accept = ExtensionMethod::Locale("SHOP_SHOW_AD");
    msgList.push_back(std::move(offer));
}

// Lists claimable rows of the table without comparing their time with the clock, so a gift still
// in the future is added too, with its due time in tm.
void PopupMessageBox::AddTimedGifts() {
    const std::optional<Platform::DateTime> firstPlay = WLUser::ParseTime(WLUser::FirstPlayTime());
    if (!firstPlay) {
        // Without a readable first play the gifts cannot be placed in time.
        Debug::LogError("PopupMessageBox: FirstPlayTime does not read as a time; no timed gifts are listed");
        return;
    }
    const Server::Static::RewardSet& claimed = MessageReward::GetRewardSet();
    for (const int id : Statics::ServerStatic::GetKeys<MessageReward>()) {
        const auto row = Statics::ServerStatic::Get<MessageReward>(id);
        if (!row) continue;
        // An id that is missing from the claimed set counts as unclaimed, the same as one stored
        // as false.
        if (const auto it = claimed.find(id); it != claimed.end() && it->second) continue;
        const bool coins = row->rewardType() == RewardType::Coin;
        // Rewards other than coins and hints are left out, as the message has an amount field for
        // just these two here.
        if (!coins && row->rewardType() != RewardType::Hint) continue;
        Message gift;
        gift.id = std::to_string(id);
        gift.type = static_cast<int>(Message::EType::REARD_ATTEND);
        // A gift is due a fixed time after the first play: with time_min 90 and a first play at
        // 10:00, tm reads 11:30.
        gift.tm = WLUser::FormatTime(firstPlay->AddMinutes(row->time_min));
        gift.msg = ExtensionMethod::Fill(ExtensionMethod::Locale("INBOX_GIFT", "{item}", ExtensionMethod::Locale(coins ? "INBOX_COIN" : "INBOX_HINT")),
                                         "{n}", std::to_string(row->cnt));
        gift.expire_day = 7;
        // One of cash and hint is set and the other is 0; AcceptTimedGift tells the kind of gift
        // from that.
        gift.cash = coins ? row->cnt : 0;
        gift.hint = coins ? 0 : row->cnt;
        gift.accept = ExtensionMethod::Locale("INBOX_ACCEPT");
        msgList.push_back(std::move(gift));
    }
}

// Ignores an index outside the list. The mark is set before the outcome is known, so an advert
// that earns nothing still leaves its entry marked until OnEnable rebuilds the lists.
void PopupMessageBox::AcceptMsg(int idx) {
    if (idx < 0 || idx >= static_cast<int>(msgList.size())) return;
    confirmedList[idx] = true;
    // A copy, so that the handlers' entry does not depend on msgList staying unchanged while they
    // run.
    const Message entry = msgList[idx];
    switch (entry.type) {
    case static_cast<int>(Message::EType::REARD_CASH):
    case static_cast<int>(Message::EType::URL): AcceptServerGift(entry); break;
    case static_cast<int>(Message::EType::AD): AcceptAdOffer(); break;
    case static_cast<int>(Message::EType::REPORT):
    case static_cast<int>(Message::EType::REVIEW): Platform::LinkOpener::Open(entry.url); break;
    case static_cast<int>(Message::EType::REARD_ATTEND): AcceptTimedGift(entry); break;
    default: break;
    }
}

void PopupMessageBox::AcceptServerGift(const Message& entry) {
    // Taken by value for the callback, because the entry belongs to AcceptMsg and may be gone when
    // the answer comes.
    const int reward = entry.cash;
    // AcceptMessageData credits the coins once the service has removed the message.
    App::Wordlace::AcceptMessageData(entry.id, [reward](bool ok) {
        // A message without coins ends here, with no alert and no analytics. Adding the coins
        // below would pay them twice.
        if (!ok || reward <= 0) return;
        Wordlace::Analytics_RewardExtra(Wordlace::Analytics_UIFunnel::message);
        ShowRewardAlert(RewardType::Coin, reward, false, "REWARD_TITLE");
        Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::msg, reward);
        App::AppCommon::Analytics_EarnVirtualCurrency("CASH", reward);
    });
}

// Unlike a server gift, the coins are credited here, and only when the advert reports a reward.
// The amount is read again at that point, not taken from the listed offer.
void PopupMessageBox::AcceptAdOffer() {
    TitleServices::ShowRewardBasedVideo([](bool isRewarded) {
        if (!isRewarded) return;
        Wordlace::Analytics_RewardExtra(Wordlace::Analytics_UIFunnel::message);
        WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
        const int amount = AdReward();
        ShowRewardAlert(RewardType::Coin, amount, false, "EXTRA_REWARD_TITLE");
        WLUser::SetCash(WLUser::Cash() + amount);
        Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::ads, amount);
        App::AppCommon::Analytics_EarnVirtualCurrency("CASH", amount);
    });
}

// Shows the gift first and leaves the claim and the payout to the alert's two events, which carry
// copies of the id and amounts.
void PopupMessageBox::AcceptTimedGift(const Message& entry) {
    const int cash = entry.cash;
    const int hint = entry.hint;
    const int id = ExtensionMethod::IntValue(entry.id);
    Wordlace::Analytics_GiftTimer(entry.id);
    if (cash <= 0 && hint <= 0) return;
    Wordlace::Analytics_RewardExtra(Wordlace::Analytics_UIFunnel::message);
    PopupRewardAlert* alert = cash > 0 ? ShowRewardAlert(RewardType::Coin, cash, true, "REWARD_TITLE")
                                       : ShowRewardAlert(RewardType::Hint, hint, true, "REWARD_TITLE");
    // Without an alert nothing is claimed or paid, so the gift is listed again at the next
    // showing.
    if (!alert) return;
    alert->event_close = [id, cash, hint] {
        // Recording the claim keeps AddTimedGifts from listing this id again.
        MessageReward::SetRewarded(id);
        if (cash > 0) {
            WLUser::SetCash(WLUser::Cash() + cash);
            Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::msg, cash);
        } else if (hint > 0) {
            WLUser::SetHint(WLUser::Hint() + hint);
        }
        TopHud::Hide();
    };
    alert->event_extra_reward = [id, cash, hint] {
        Wordlace::Analytics_UiClick(Wordlace::Analytics_UI_PATH::attend_bonus_extra);
        TitleServices::ShowRewardBasedVideo([id, cash, hint](bool isRewarded) {
            if (!isRewarded) return;
            // The claim is recorded as soon as the advert is rewarded, without waiting for the
            // alert to close.
            MessageReward::SetRewarded(id);
            WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
            // The same alert, still open, shows the doubled amount; the base
            // payout stays on its close.
            if (cash > 0) {
                Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::msg, cash);
                ShowRewardAlert(RewardType::Coin, 2 * cash, false, "EXTRA_REWARD_TITLE");
                // For a gift of 50 coins this adds 100 at once, apart from the 50 that event_close
                // adds.
                WLUser::SetCash(WLUser::Cash() + 2 * cash);
            } else {
                ShowRewardAlert(RewardType::Hint, 2 * hint, false, "EXTRA_REWARD_TITLE");
                WLUser::SetHint(WLUser::Hint() + 2 * hint);
            }
            Wordlace::Analytics_RewardExtra(Wordlace::Analytics_UIFunnel::message);
        });
    };
}

} // namespace MetaGame
