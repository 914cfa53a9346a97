// Counters of the HTTP layer for GET /metrics, in the Prometheus text format.
// Updated from every thread without locks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace OnlineService {

class Metrics {
public:
    void CountRequest(int status, double seconds);
    void ConnectionOpened() { opened_.fetch_add(1, std::memory_order_relaxed); open_.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionClosed() { open_.fetch_sub(1, std::memory_order_relaxed); }
    void ConnectionRefused() { refused_.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionTimedOut() { timedOut_.fetch_add(1, std::memory_order_relaxed); }

    std::int64_t OpenConnections() const { return open_.load(std::memory_order_relaxed); }

    // The whole exposition; `storeBytes` is the store's size on disk.
    std::string Render(std::int64_t storeBytes) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};

    std::array<std::atomic<std::uint64_t>, 600> byStatus_{};
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> byDuration_{};
    std::atomic<std::uint64_t> microsTotal_{0};
    std::atomic<std::int64_t> open_{0};
    std::atomic<std::uint64_t> opened_{0};
    std::atomic<std::uint64_t> refused_{0};
    std::atomic<std::uint64_t> timedOut_{0};
};

} // namespace OnlineService
