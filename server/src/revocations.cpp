/*
 * Answers whether a token has been revoked from a table in memory, reading the store only when a
 * check is due. Revoked starts that check through CatchUp, which merges what the store returns by
 * way of Note and drops entries too old to matter. The shared mutex guards the table, while a
 * second one lets a single thread refresh it at a time.
 */
#include "revocations.h"

#include "log.h"

#include <chrono>
#include <ctime>

namespace OnlineService {

namespace {

constexpr std::int64_t kCheckEveryMs = 2000;
// No ID token lives longer than a day, so older revocations matter no more.
constexpr std::int64_t kLongestToken = 86400;

std::int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

Revocations::Revocations(Store& store) : store_(store), seenSince_(static_cast<std::int64_t>(std::time(nullptr)) - kLongestToken) {
    CatchUp();
}

bool Revocations::Revoked(const std::string& uid, std::int64_t expiresAt, int lifetime) {
    if (SteadyNowMs() >= nextCheckMs_.load(std::memory_order_relaxed)) {
        CatchUp();
    }
    if (!any_.load(std::memory_order_acquire)) {
        return false;
    }
    std::shared_lock lock(mutex_);
    const auto found = revoked_.find(uid);
    // The difference is the time of issue: expiry 5000 with lifetime 3600 gives 1400, so a
    // revocation at 1400 or later covers the token.
    return found != revoked_.end() && expiresAt - lifetime <= found->second;
}

void Revocations::Note(const std::string& uid, std::int64_t at) {
    std::unique_lock lock(mutex_);
    auto& when = revoked_[uid];
    // Overlapping reads bring the same rows again, so the later time wins.
    when = std::max(when, at);
    any_.store(true, std::memory_order_release);
}

void Revocations::CatchUp() {
    std::unique_lock turn(catchingUp_, std::try_to_lock);
    if (!turn) {
        return; // another request is at it; the table it has is good enough
    }
    // Set before the read, so a failing store is tried again only after the interval.
    nextCheckMs_.store(SteadyNowMs() + kCheckEveryMs, std::memory_order_relaxed);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::pair<std::string, std::int64_t>> found;
    try {
        store_.Read([&](StoreTxn& txn) { found = txn.RevocationsSince(seenSince_); });
    } catch (const StorageError& e) {
        LogWarning("cannot read revocations, keeping the known ones: {}", e.what());
        return;
    }
    // Half a minute back, for revocations stamped before they were committed.
    seenSince_ = now - 30;
    for (const auto& [uid, at] : found) {
        Note(uid, at);
    }
    // Taken only after the loop, because Note locks this same mutex.
    std::unique_lock lock(mutex_);
    std::erase_if(revoked_, [&](const auto& entry) { return entry.second < now - kLongestToken; });
    any_.store(!revoked_.empty(), std::memory_order_release);
}

} // namespace OnlineService
