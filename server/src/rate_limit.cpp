#include "rate_limit.h"

#include <cmath>
#include <functional>
#include <iterator>

namespace OnlineService {

namespace {

// Past this many keys in a shard, the full buckets are dropped: a full
// bucket is what a forgotten key starts with anyway.
constexpr std::size_t kPruneAbove = 4096;

} // namespace

int RateLimiter::Take(const std::string& key, std::int64_t nowMs) {
    if (rate_ <= 0) {
        return 0;
    }
    Shard& shard = shards_[std::hash<std::string>{}(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    const auto refill = [&](Bucket& b) {
        b.tokens = std::min(burst_, b.tokens + static_cast<double>(nowMs - b.atMs) / 1000.0 * rate_);
        b.atMs = nowMs;
    };
    if (shard.buckets.size() > kPruneAbove) {
        for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
            refill(it->second);
            it = it->second.tokens >= burst_ ? shard.buckets.erase(it) : std::next(it);
        }
    }
    auto [found, added] = shard.buckets.try_emplace(key, Bucket{burst_, nowMs});
    Bucket& bucket = found->second;
    refill(bucket);
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / rate_)));
}

} // namespace OnlineService
