// Which users' ID tokens no longer count. ID tokens verify without a
// lookup, so revocations are kept here and read again from the store every
// few seconds: a revocation holds at once in the process that made it and
// within seconds in every other process on the same database.
#pragma once

#include "storage.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace OnlineService {

class Revocations {
public:
    explicit Revocations(Store& store);

    // Whether a token of `uid` that expires at `expiresAt`, issued for
    // `lifetime` seconds, was issued at or before the uid's revocation.
    bool Revoked(const std::string& uid, std::int64_t expiresAt, int lifetime);
    // A revocation made here, in force at once.
    void Note(const std::string& uid, std::int64_t at);

private:
    void CatchUp();

    Store& store_;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::int64_t> revoked_;
    std::atomic<bool> any_{false};
    std::atomic<std::int64_t> nextCheckMs_{0};
    std::mutex catchingUp_;
    std::int64_t seenSince_ = 0;
};

} // namespace OnlineService
