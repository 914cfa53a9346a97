// The game services: the boards of stages cleared (this week's and all
// time's), the player's display name on them, and achievements.
//
// Every operation completes through its callback on the main thread. Without
// our online service InertGameServices stands in: nobody is signed in and
// every operation fails (on the next frame, as a service's answer would come).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// One line of a board.
struct BoardLine {
    int rank = 0;  // 0: not ranked (nothing cleared on that board)
    std::string name;
    long long cleared = 0;
    long long seconds = 0;  // total solve time of the stages cleared
    bool you = false;
};

struct Board {
    std::vector<BoardLine> top;     // best first
    std::optional<BoardLine> you;   // the player's own line
};

enum class BoardKind { Week, AllTime };

enum class ClearAnswer {
    Taken,    // the board has it (a stage already on it counts as taken)
    Refused,  // the service will never take it
    Offline,  // not signed in, or the service could not be reached: try again later
};

enum class NameAnswer {
    Taken,    // the name is the player's now
    Refused,  // the service does not take it; the text says why
    Offline,  // not signed in, or the service could not be reached
};

class GameServices {
public:
    using DoneCallback = std::function<void(bool ok)>;
    using ClearCallback = std::function<void(ClearAnswer answer)>;
    using BoardCallback = std::function<void(bool ok, const Board& board)>;
    using NameCallback = std::function<void(NameAnswer answer, const std::string& nameOrReason)>;

    virtual ~GameServices() = default;
    virtual bool IsSignedIn() const = 0;

    // A stage ("5x5_12") cleared in `seconds`; a stage counts once per player.
    virtual void PostClear(const std::string& stage, long long seconds, ClearCallback done);
    virtual void LoadBoard(BoardKind kind, BoardCallback done);
    // The name the boards show (the default one until the player sets one).
    virtual void LoadDisplayName(NameCallback done);
    virtual void SetDisplayName(const std::string& name, NameCallback done);
    // Adds steps to an achievement, and unlocks it when asked.
    virtual void AdvanceAchievement(const std::string& id, int steps, bool unlock, DoneCallback done);

    static GameServices& Current();
    static void SetCurrent(GameServices* provider);
};

class InertGameServices : public GameServices {
public:
    bool IsSignedIn() const override { return false; }
};

} // namespace Platform
