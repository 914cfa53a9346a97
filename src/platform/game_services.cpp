/*
 * Gives each operation a failing default answer, so a provider with no service behind it still
 * calls back. The answers go through the main-thread queue, which FrameLoop::RunFrame drains at
 * its end; a pending post makes NextWake ask for a frame.
 */
#include "platform/game_services.h"

#include "platform/main_thread_queue.h"
#include "platform/service_slot.h"

namespace Platform {

using GameServicesSlot = ServiceSlot<GameServices, InertGameServices>;
GameServices& GameServices::Current() { return GameServicesSlot::Get(); }
void GameServices::SetCurrent(GameServices* provider) { GameServicesSlot::Set(provider); }

// Without a service every operation fails, answered on the next frame.
void GameServices::PostClear(const std::string&, long long, ClearCallback done) {
    // The callback is captured by copy because it runs after this call has returned. It is tested
    // first, since calling an empty std::function throws.
    MainThreadQueue::Post([done] {
        if (done) done(ClearAnswer::Offline);
    });
}
void GameServices::LoadBoard(BoardKind, BoardCallback done) {
    MainThreadQueue::Post([done] {
        if (done) done(false, Board{});
    });
}
void GameServices::LoadDisplayName(NameCallback done) {
    MainThreadQueue::Post([done] {
        if (done) done(NameAnswer::Offline, "");
    });
}
// A virtual call: a subclass that overrides only LoadDisplayName changes this answer too.
void GameServices::SetDisplayName(const std::string&, NameCallback done) { LoadDisplayName(std::move(done)); }
void GameServices::AdvanceAchievement(const std::string&, int, bool, DoneCallback done) {
    MainThreadQueue::Post([done] {
        if (done) done(false);
    });
}

} // namespace Platform
