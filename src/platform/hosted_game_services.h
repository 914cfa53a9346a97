// The game services over our own online service (server/): the boards, the
// display name and the achievements, as authorised calls of the online
// client, so they share its sign-in and its worker. Answers are checked
// before use: a board holds at most kMaxLines lines, and a line whose members
// are missing or of another kind is left out.
#pragma once

#include "platform/game_services.h"
#include "platform/hosted_online_services.h"

namespace Platform {

class HostedGameServices : public GameServices {
public:
    static constexpr size_t kMaxLines = 100;
    static constexpr size_t kMaxName = 64;  // bytes of a name shown

    explicit HostedGameServices(HostedOnlineServices& online) : online_(online) {}

    bool IsSignedIn() const override { return online_.CurrentUserId().has_value(); }
    void PostClear(const std::string& stage, long long seconds, ClearCallback done) override;
    void LoadBoard(BoardKind kind, BoardCallback done) override;
    void LoadDisplayName(NameCallback done) override;
    void SetDisplayName(const std::string& name, NameCallback done) override;
    void AdvanceAchievement(const std::string& id, int steps, bool unlock, DoneCallback done) override;

    // What an answer of that status to a posted clear means: a request the
    // service calls malformed is refused for good; anything else (no answer,
    // a sign-in it no longer knows, a wrong address, its own trouble) is worth
    // another try.
    static ClearAnswer ClearAnswerOf(long status);
    // The board of a service's answer; nothing when it is not one.
    static std::optional<Board> ParseBoard(const std::string& body);

private:
    HostedOnlineServices& online_;
};

} // namespace Platform
