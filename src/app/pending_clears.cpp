/*
 * Sends stage clears from the preference store to the service, always posting the first entry of a
 * freshly read list. Add saves a new clear before Flush tries to send; the answer either removes
 * the entry and flushes again, or leaves it there and plans a retry. The list lives only in the
 * store. Memory holds two flags, which prevent overlapping posts and timers, and a generation
 * number that disowns callbacks from before a reset.
 */
#include "app/pending_clears.h"

#include <algorithm>

#include "app/app_common.h"
#include "platform/game_services.h"
#include "platform/json.h"
#include "platform/kv_store.h"
#include "platform/logger.h"

namespace App {

namespace {

struct FlushState {
    bool posting = false;
    bool retryDue = false;
    // Bumped by a reset, so an answer to a post made before it is ignored.
    int generation = 0;
};

FlushState& State() {
    static FlushState state;
    return state;
}

void Store(const std::vector<PendingClears::Clear>& clears) {
    if (clears.empty()) {
        Platform::Prefs::DeleteKey(PendingClears::kPrefKey);
        return;
    }
    // One clear of stage "a" in 42 seconds is stored as [{"stage":"a","seconds":42}].
    Platform::OrderedJson list = Platform::OrderedJson::array();
    for (const PendingClears::Clear& clear : clears) list.push_back({{"stage", clear.stage}, {"seconds", clear.seconds}});
    Platform::Prefs::SetString(PendingClears::kPrefKey, Platform::DumpCompact(list));
}

// Reads the list again instead of reusing the one Flush saw, because Add may have appended a clear
// while the post was under way.
void Remove(const std::string& stage) {
    std::vector<PendingClears::Clear> clears = PendingClears::Waiting();
    std::erase_if(clears, [&](const PendingClears::Clear& c) { return c.stage == stage; });
    Store(clears);
}

void RetryLater() {
    FlushState& state = State();
    AppCommon* app = AppCommon::instance();
    // One timer at a time is enough, since a flush works through the whole list. Without an
    // application object there is nothing to carry the delay, and the clear waits for the next
    // Flush.
    if (state.retryDue || !app) return;
    state.retryDue = true;
    app->DelayCall(
        [generation = state.generation] {
            if (generation != State().generation) return;
            // Lowered before flushing, so that another offline answer can plan the next retry.
            State().retryDue = false;
            PendingClears::Flush();
        },
        PendingClears::kRetrySeconds);
}

} // namespace

std::vector<PendingClears::Clear> PendingClears::Waiting() {
    const std::string text = Platform::Prefs::GetString(kPrefKey);
    if (text.empty()) return {};
    const std::optional<Platform::OrderedJson> list = Platform::ParseJson(text);
    if (!list || !list->is_array()) {
        Debug::LogErrorf("PendingClears: {} is not a list of clears; nothing waits", kPrefKey);
        return {};
    }
    std::vector<Clear> clears;
    for (const Platform::OrderedJson& item : *list) {
        Clear clear{item.is_object() ? Platform::ReadString(item, "stage") : "",
                    item.is_object() ? Platform::ReadLong(item, "seconds") : 0};
        if (clear.stage.empty()) {
            Debug::LogErrorf("PendingClears: an entry of {} names no stage; left out", kPrefKey);
            continue;
        }
        clears.push_back(std::move(clear));
    }
    return clears;
}

void PendingClears::Add(const std::string& stage, long long seconds) {
    std::vector<Clear> clears = Waiting();
    // The first time recorded stays: if a stage waits with 40 seconds, adding it with 30 leaves
    // 40. Flush runs either way.
    const bool waiting = std::any_of(clears.begin(), clears.end(), [&](const Clear& c) { return c.stage == stage; });
    if (!waiting) {
        clears.push_back({stage, seconds});
        Store(clears);
    }
    Flush();
}

void PendingClears::Flush() {
    FlushState& state = State();
    if (state.posting) return;
    Platform::GameServices& services = Platform::GameServices::Current();
    const std::vector<Clear> clears = Waiting();
    if (clears.empty()) return;
    // Not signed in: the next sign-in posts them.
    if (!services.IsSignedIn()) return;
    const Clear next = clears.front();
    // Raised before the call because the answer may come from inside PostClear. Raised afterwards,
    // it would undo the callback's reset and block later posts.
    state.posting = true;
    services.PostClear(next.stage, next.seconds, [next, generation = state.generation](Platform::ClearAnswer answer) {
        FlushState& state = State();
        if (generation != state.generation) return;
        // Must precede the switch, as Flush returns at once while a post is marked as under way.
        state.posting = false;
        switch (answer) {
        case Platform::ClearAnswer::Taken:
            Remove(next.stage);
            Flush();
            break;
        case Platform::ClearAnswer::Refused:
            Debug::LogErrorf("PendingClears: the board refused {} ({} s) for good; dropped", next.stage, next.seconds);
            Remove(next.stage);
            Flush();
            break;
        case Platform::ClearAnswer::Offline:
            RetryLater();
            break;
        }
    });
}

void PendingClears::ResetForTests() {
    FlushState& state = State();
    state.posting = false;
    state.retryDue = false;
    // A post or timer started under generation 0 finds 1 here and returns without touching the new
    // state.
    ++state.generation;
}

} // namespace App
