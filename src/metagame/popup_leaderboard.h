// PopupLeaderboard: the rankings, from the title's ranking button. Two
// boards, this week's and all time's, each the top 50 players by stages
// cleared and then least total solve time, with the player's own line and
// rank below the list. Without the online service it says so.
//
// Scene: scenes/popups_online, node "PopupLeaderboard". OnWeek and OnAllTime
// switch the board (m_Label_Week, m_Label_All); the list mScrollView shows
// BoardRow cells (Rank, Name, Cleared, Time); m_You is the player's line;
// m_Status tells of loading, no service and an empty board.
#pragma once

#include <memory>

#include "platform/game_services.h"
#include "ui/popup.h"

namespace Platform {
class ListView;
} // namespace Platform

namespace MetaGame {

class PopupLeaderboard : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupLeaderboard";

    Platform::ListView* mScrollView = nullptr;
    Platform::Node* m_You = nullptr;
    Platform::Text* m_Status = nullptr;
    Platform::Node* OnWeek = nullptr;
    Platform::Node* OnAllTime = nullptr;

    void Bind() override;
    void ShowBoard(Platform::BoardKind kind);
    const Platform::Board& board() const { return board_; }
    Platform::BoardKind kind() const { return kind_; }

    // "12:05" under an hour, "3:02:05" from an hour, "-" for none.
    static std::string FormatTotal(long long seconds);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Fill(Platform::Node* row, const Platform::BoardLine& line) const;
    void ShowTabs();
    void ShowStatus(const char* key);

    Platform::BoardKind kind_ = Platform::BoardKind::Week;
    Platform::Board board_;
    // Which request is the latest: an answer to an older one is dropped.
    int request_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace MetaGame
