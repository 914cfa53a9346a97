/*
 * Fills one inbox row from the owner's list and hands a tap back to the owner. onUpdateItem first
 * resets the button, then lets TimeLine decide between expired, waiting and available, and last
 * arranges the icons by type. It leaves the index and the expired flag behind for OnSelected,
 * which accepts at once or asks for a watched advert first. Bind must come before both, as they
 * return early without an owner.
 */
#include "metagame/message_cell.h"

#include <cmath>
#include <fmt/format.h>

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/wl_user.h"
#include "metagame/popup_message_box.h"
#include "metagame/title_services.h"
#include "platform/animator.h"
#include "platform/button.h"
#include "platform/image.h"
#include "platform/local_clock.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame {

using Server::Data::Message;

namespace {

using VornUtil::ExtensionMethod;

// An inbox time line: the text of key with its count.
std::string Line(const std::string& key, long long count) {
    return ExtensionMethod::Locale(key, "{n}", std::to_string(count));
}

template <typename T>
T* Under(Platform::Node* root, std::string_view name) {
    // Gives null when either the node or its component is missing, so users of the bound fields
    // test them first; root itself must not be null.
    Platform::Node* n = root->FindDescendant(name);
    return n ? n->GetComponent<T>() : nullptr;
}

void SetShown(Platform::Component* component, bool shown) {
    if (component) component->node()->SetActive(shown);
}

constexpr Platform::Color kWhite{1, 1, 1, 1};
constexpr Platform::Color kYellow{1, 1, 0, 1};
constexpr Platform::Color kDisabledGift{0, 0, 0, 0.5f};

// The whole days, hours (0..23) and minutes (0..59) of a span, each
// truncated towards zero.
struct Span {
    long long days, hours, minutes;
    // Each part is what the larger units leave over: 90060 seconds give 1 day, 1 hour and 1
    // minute. A negative span gives parts of zero or below.
    explicit Span(double seconds)
        : days(static_cast<long long>(std::trunc(seconds / 86400))),
          hours(static_cast<long long>(std::trunc(std::fmod(seconds, 86400) / 3600))),
          minutes(static_cast<long long>(std::trunc(std::fmod(seconds, 3600) / 60))) {}
};

} // namespace

void MessageCell::Bind(PopupMessageBox* owner) {
    mOwner = owner;
    Platform::Node* root = node();
    mMsg = Under<Platform::Text>(root, "mMsg");
    mRemaind = Under<Platform::Text>(root, "mRemaind");
    mIconCash = Under<Platform::Image>(root, "mIconCash");
    mIconGift = Under<Platform::Image>(root, "mIconGift");
    mIconAccept = Under<Platform::Image>(root, "mIconAccept");
    mLabelBtn = Under<Platform::Text>(root, "mLabelBtn");
    mBtn = Under<Platform::Button>(root, "mBtn");
    mBtnImg = Under<Platform::Image>(root, "mBtnImg");
    if (mBtn) {
        mBtn->SetTargetGraphic(mBtnImg);
        // Each call adds another listener, so binding a row twice would accept its entry twice per
        // tap.
        mBtn->onClick.AddListener([this] { OnSelected(); });
    }
}

std::string MessageCell::TimeLine(double secondsUntil, int expireDays, bool& expired, bool& waiting) {
    expired = false;
    waiting = false;
    // An entry without an end shows no time, and both flags stay false even if its tm lies ahead.
    if (expireDays < 0) return "";
    if (secondsUntil <= 0) {
        // Available for 2 days with 7 to expire: -172800 + 604800 = 432000 seconds, shown as 5
        // days. Only the largest unit that reaches 1 is shown.
        const Span left(secondsUntil + expireDays * 86400.0);
        if (left.days >= 1) return Line("INBOX_LEFT_DAYS", left.days);
        if (left.hours >= 1) return Line("INBOX_LEFT_HOURS", left.hours);
        if (left.minutes >= 1) return Line("INBOX_LEFT_MINUTES", left.minutes);
        // Reached after the end, but also when less than one whole minute is left.
        expired = true;
        return ExtensionMethod::Locale("INBOX_EXPIRED");
    }
    const Span until(secondsUntil);
    // Set before the tests, so that each early return below reports the entry as waiting.
    waiting = true;
    if (until.days >= 1) return Line("INBOX_WAIT_DAYS", until.days);
    if (until.hours >= 1) return Line("INBOX_WAIT_HOURS", until.hours);
    if (until.minutes >= 1) return Line("INBOX_WAIT_MINUTES", until.minutes);
    // Less than a minute to go: it can be taken already.
    waiting = false;
    return "";
}

std::string MessageCell::AcceptLabel(const std::string& accept) {
    if (accept.empty() || accept == Message::kServiceAccept) return ExtensionMethod::Locale("INBOX_ACCEPT");
    return accept;
}

void MessageCell::onUpdateItem(int index) {
    // An index outside the list leaves the row showing what it had.
    if (!mOwner || index < 0 || index >= static_cast<int>(mOwner->msgList.size())) return;
    const Message& m = mOwner->msgList[index];
    _idx = index;
    _isExpiredMsg = false;
    if (mLabelBtn) mLabelBtn->SetText(AcceptLabel(m.accept));
    if (mMsg) mMsg->SetText(m.msg);

    const std::optional<Platform::DateTime> from = WLUser::ParseTime(m.tm);
    // A tm that does not parse counts as available from this moment, so the entry shows its full
    // expire_day span.
    const double until = from ? from->SecondsSince(Platform::LocalClock::Now()) : 0;
    Platform::Animator* animator = mBtn ? mBtn->node()->GetComponent<Platform::Animator>() : nullptr;
    if (mBtn) {
        // The row may have shown a waiting entry before; its disabled button, stopped animator and
        // colours are undone here.
        mBtn->SetInteractable(true);
        mBtn->SetEnabled(true);
    }
    if (animator) animator->SetEnabled(true);
    if (mBtnImg) mBtnImg->SetColor(kWhite);
    if (mLabelBtn) mLabelBtn->SetColor(kWhite);

    bool waiting = false;
    const std::string line = TimeLine(until, m.expire_day, _isExpiredMsg, waiting);
    if (mRemaind) mRemaind->SetText(line);
    if (_isExpiredMsg && mLabelBtn) {
        mLabelBtn->SetColor(kYellow);
        // Replaces the accept label set above, because a tap now leads to the advert.
        mLabelBtn->SetText(ExtensionMethod::Locale("INBOX_WATCH_AD"));
    }
    if (waiting) {
        if (mBtn) mBtn->SetInteractable(false);
        if (animator) animator->SetEnabled(false);
    }

    // confirmedList runs parallel to msgList and needs an entry for each of its indexes.
    const bool confirmed = mOwner->confirmedList[index];
    SetShown(mIconAccept, confirmed);
    SetShown(mBtn, !confirmed);

    const bool enabled = !waiting;
    // The raw number is cast here, so types without a case, including unknown ones, take the
    // default branch and show the coin icon only when cash is above 0.
    switch (static_cast<Message::EType>(m.type)) {
    case Message::EType::REPORT:
    case Message::EType::REVIEW:
        SetShown(mIconGift, false);
        SetShown(mIconCash, false);
        SetShown(mRemaind, false);
        if (mBtnImg) mBtnImg->node()->SetAnchoredPosition({0, 0});
        break;
    case Message::EType::AD:
        SetShown(mIconGift, false);
        SetShown(mIconCash, true);
        SetShown(mRemaind, false);
        if (mBtnImg) mBtnImg->node()->SetAnchoredPosition({0, 0});
        break;
    case Message::EType::REARD_ATTEND:
        SetShown(mIconGift, true);
        SetShown(mIconCash, false);
        SetShown(mRemaind, true);
        if (mBtnImg) {
            mBtnImg->node()->SetAnchoredPosition({0, 16});
            // Overrides the white set above while the gift is waiting; an expired gift stays
            // white, as it can still be taken.
            mBtnImg->SetColor(enabled ? kWhite : kDisabledGift);
        }
        break;
    default:
        SetShown(mIconGift, false);
        SetShown(mIconCash, m.cash > 0);
        SetShown(mRemaind, true);
        if (mBtnImg) mBtnImg->node()->SetAnchoredPosition({0, 16});
        break;
    }
}

void MessageCell::OnSelected() {
    if (!mOwner) return;
    // The index is copied at the tap, so the advert's later callback accepts the entry that was
    // tapped even if the row has been refilled since.
    const auto accept = [owner = mOwner, idx = _idx, button = mBtn, icon = mIconAccept] {
        SetShown(button, false);
        SetShown(icon, true);
        owner->AcceptMsg(idx);
    };
    if (!_isExpiredMsg) {
        accept();
        return;
    }
    TitleServices::ShowRewardBasedVideo([accept](bool isRewarded) {
        // Without the reward nothing has changed yet: the button is still shown and can be tapped
        // again.
        if (!isRewarded) return;
        App::Wordlace::Analytics_RewardExtra(App::Wordlace::Analytics_UIFunnel::message);
        WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
        accept();
    });
}

} // namespace MetaGame
