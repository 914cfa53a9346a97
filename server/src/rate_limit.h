// Token buckets by key (a uid, a client address): `rate` a second, up to
// `burst` at once. Idle keys are forgotten, so the table stays small.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace OnlineService {

class RateLimiter {
public:
    // A rate of 0 lets everything through.
    RateLimiter(double rate, double burst) : rate_(rate), burst_(burst < 1 ? 1 : burst) {}

    // 0 when `key` may go ahead now (and it is counted); otherwise the
    // whole seconds until it may.
    int Take(const std::string& key, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };

    const double rate_;
    const double burst_;
    std::array<Shard, 16> shards_;
};

} // namespace OnlineService
