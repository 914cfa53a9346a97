/*
 * Shows one ranking board at a time, starting with the week's on each opening. ShowBoard empties
 * the view, asks the game services for the board, and keeps the answer in board_, from which the
 * list callback fills its rows. The player's own line goes through the same Fill. Answers may come
 * late, so a request number and a shared alive flag decide whether one may still touch the popup.
 */
#include "metagame/popup_leaderboard.h"

#include <algorithm>
#include <cstdint>

#include "data/extension_method.h"
#include "metagame/popup_statistics.h"
#include "platform/image.h"
#include "platform/list_view.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/sound_manager.h"

namespace MetaGame {

using Platform::BoardKind;
using VornUtil::ExtensionMethod;

namespace {

// The title band's orange for the board shown; the cream of the panels for the other.
Platform::Color Hex(std::string_view text) { return Platform::Color::Parse(text).value_or(Platform::Color::White()); }
// Hex falls back to white when a colour text does not parse, so a mistyped value here shows as
// white instead of failing.
const Platform::Color kTabOn = Hex("#f08a34");
const Platform::Color kTabOff = Hex("#fff4dc");
const Platform::Color kLabelOn = Hex("#ffffff");
const Platform::Color kLabelOff = Hex("#5a3d28");
const Platform::Color kOwnLine = Hex("#ffe2b0");

Platform::Text* TextUnder(Platform::Node* node, std::string_view name) {
    Platform::Node* found = node ? node->FindDescendant(name) : nullptr;
    return found ? found->GetComponent<Platform::Text>() : nullptr;
}

void SetLabel(Platform::Node* node, std::string_view name, const std::string& text) {
    if (Platform::Text* label = TextUnder(node, name)) label->SetText(text);
}

// Tints the tab's own image and the labels that are its direct children; a label nested deeper
// would keep its colour.
void PaintTab(Platform::Node* tab, bool on) {
    if (!tab) return;
    if (auto* image = tab->GetComponent<Platform::Image>()) image->SetColor(on ? kTabOn : kTabOff);
    for (const auto& child : tab->children()) {
        if (auto* label = child->GetComponent<Platform::Text>()) label->SetColor(on ? kLabelOn : kLabelOff);
    }
}

} // namespace

// Clamps before narrowing, because FormatSolveTime is given an int: -5 becomes 0, and 3000000000
// becomes 2147483647 instead of wrapping to a negative number.
std::string PopupLeaderboard::FormatTotal(long long seconds) {
    return PopupStatistics::FormatSolveTime(static_cast<int>(std::clamp<long long>(seconds, 0, INT32_MAX)));
}

void PopupLeaderboard::Bind() {
    Popup::Bind();
    if (Platform::Node* list = node()->FindDescendant("mScrollView")) mScrollView = list->GetComponent<Platform::ListView>();
    if (!mScrollView) {
        Debug::LogError("PopupLeaderboard: no list view named mScrollView");
    } else {
        mScrollView->onUpdateItem = [this](Platform::Node* cell, int index) {
            // The bounds check matters because ShowBoard empties board_ before it sets the list's
            // count to 0, so an index may briefly lie past the end.
            if (index >= 0 && static_cast<size_t>(index) < board_.top.size()) Fill(cell, board_.top[static_cast<size_t>(index)]);
        };
    }
    m_You = node()->FindDescendant("m_You");
    m_Status = FindUnder<Platform::Text>("m_Status");
    OnWeek = node()->FindDescendant("OnWeek");
    OnAllTime = node()->FindDescendant("OnAllTime");
    OnButton("OnWeek", [this] {
        App::SoundManager::PlayFX_BTN();
        ShowBoard(BoardKind::Week);
    });
    OnButton("OnAllTime", [this] {
        App::SoundManager::PlayFX_BTN();
        ShowBoard(BoardKind::AllTime);
    });
}

void PopupLeaderboard::OnEnable() {
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("LEADERBOARD_TITLE"));
    SetLabel(OnWeek, "m_Label_Week", ExtensionMethod::Locale("LEADERBOARD_WEEK"));
    SetLabel(OnAllTime, "m_Label_All", ExtensionMethod::Locale("LEADERBOARD_ALL"));
    if (Platform::Node* header = node()->FindDescendant("m_Header")) {
        SetLabel(header, "Rank", "#");
        SetLabel(header, "Name", ExtensionMethod::Locale("LEADERBOARD_NAME"));
        SetLabel(header, "Cleared", ExtensionMethod::Locale("LEADERBOARD_STAGES"));
        SetLabel(header, "Time", ExtensionMethod::Locale("LEADERBOARD_TIME"));
    }
    ShowBoard(BoardKind::Week);
}

// Pending LoadBoard callbacks hold their own copy of alive_, so the flag outlives the popup and
// tells them to stop.
void PopupLeaderboard::OnDestroy() {
    *alive_ = false;
    Popup::OnDestroy();
}

void PopupLeaderboard::ShowTabs() {
    PaintTab(OnWeek, kind_ == BoardKind::Week);
    PaintTab(OnAllTime, kind_ == BoardKind::AllTime);
}

// A null key hides the status line; otherwise the key's text is shown.
void PopupLeaderboard::ShowStatus(const char* key) {
    if (!m_Status) return;
    m_Status->node()->SetActive(key != nullptr);
    if (key) m_Status->SetText(ExtensionMethod::Locale(key));
}

// Clears the old lines before loading, so that one board's rows do not stand under the other
// board's tab. Pressing the tab already shown loads it again.
void PopupLeaderboard::ShowBoard(BoardKind kind) {
    kind_ = kind;
    board_ = {};
    ShowTabs();
    if (mScrollView) mScrollView->SetItemCount(0);
    if (m_You) m_You->SetActive(false);
    Platform::GameServices& services = Platform::GameServices::Current();
    if (!services.IsSignedIn()) {
        ShowStatus("LEADERBOARD_OFFLINE");
        return;
    }
    ShowStatus("LEADERBOARD_LOADING");
    // If Week is request 1 and AllTime is then pressed as request 2, the answer to 1 finds
    // request_ at 2 and is dropped.
    const int request = ++request_;
    services.LoadBoard(kind, [this, alive = alive_, request](bool ok, const Platform::Board& board) {
        // The flag has to be tested first, since request_ is a member and cannot be read once the
        // popup is gone.
        if (!*alive || request != request_) return;
        if (!ok) {
            ShowStatus("LEADERBOARD_OFFLINE");
            return;
        }
        board_ = board;
        ShowStatus(board_.top.empty() ? "LEADERBOARD_EMPTY" : nullptr);
        if (mScrollView) {
            // The count follows board_, which is already replaced here, because the redraw reads
            // its rows from there.
            mScrollView->SetItemCount(static_cast<int>(board_.top.size()));
            mScrollView->SetScrollPosition(0);
            mScrollView->Refresh();
        }
        if (m_You && board_.you) {
            m_You->SetActive(true);
            Fill(m_You, *board_.you);
        }
    });
}

void PopupLeaderboard::Fill(Platform::Node* row, const Platform::BoardLine& line) const {
    // A rank of 0 or less shows as a dash.
    SetLabel(row, "Rank", line.rank > 0 ? std::to_string(line.rank) : "-");
    SetLabel(row, "Name", line.name);
    SetLabel(row, "Cleared", std::to_string(line.cleared));
    SetLabel(row, "Time", FormatTotal(line.seconds));
    // The player's own line stands out wherever it shows.
    if (row != m_You) {
        if (auto* image = row->GetComponent<Platform::Image>()) {
            // White is set explicitly because a cell that showed the player's line may later show
            // another's.
            image->SetColor(line.you ? kOwnLine : Platform::Color::White());
        }
    }
}

} // namespace MetaGame
