/*
 * Files a request under its status and a duration bucket, then turns the running totals into the
 * text a scrape reads. Counting touches a single bucket per request; the cumulative form the
 * format asks for is built only in Render. Other threads may go on counting between the loads
 * there, so a rendering is not a snapshot of one moment.
 */
#include "http/metrics.h"

#include <fmt/format.h>

namespace OnlineService {

void Metrics::CountRequest(int status, double seconds) {
    // Keeps the index inside the array. A status outside 100 to 599 gets no counter, but its
    // duration is still counted below.
    if (status >= 100 && status < static_cast<int>(byStatus_.size())) {
        byStatus_[static_cast<std::size_t>(status)].fetch_add(1, std::memory_order_relaxed);
    }
    std::size_t bucket = 0;
    // Bounds are inclusive: 0.005 s stops at index 3, 0.006 s at index 4, and above 2.5 s the walk
    // ends at index 12, the extra slot for +Inf.
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) {
        ++bucket;
    }
    byDuration_[bucket].fetch_add(1, std::memory_order_relaxed);
    microsTotal_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::Render(std::int64_t storeBytes) const {
    std::string out = "# HELP wordlace_requests_total HTTP requests answered, by status code.\n"
                      "# TYPE wordlace_requests_total counter\n";
    for (std::size_t status = 0; status < byStatus_.size(); ++status) {
        if (const auto n = byStatus_[status].load(std::memory_order_relaxed); n > 0) {
            out += fmt::format("wordlace_requests_total{{code=\"{}\"}} {}\n", status, n);
        }
    }
    out += "# HELP wordlace_request_duration_seconds Time from a request's last byte to its answer.\n"
           "# TYPE wordlace_request_duration_seconds histogram\n";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < byDuration_.size(); ++i) {
        // Stored counts of 2, 0 and 3 come out as 2, 2 and 5.
        cumulative += byDuration_[i].load(std::memory_order_relaxed);
        const std::string le = i < kBuckets.size() ? fmt::format("{}", kBuckets[i]) : "+Inf";
        out += fmt::format("wordlace_request_duration_seconds_bucket{{le=\"{}\"}} {}\n", le, cumulative);
    }
    out += fmt::format("wordlace_request_duration_seconds_sum {}\n", static_cast<double>(microsTotal_.load()) / 1e6);
    // Reuses the running sum, so the count equals the +Inf bucket even if requests were counted
    // meanwhile.
    out += fmt::format("wordlace_request_duration_seconds_count {}\n", cumulative);
    out += fmt::format("# HELP wordlace_connections_open Client connections open now.\n"
                       "# TYPE wordlace_connections_open gauge\n"
                       "wordlace_connections_open {}\n"
                       "# HELP wordlace_connections_accepted_total Client connections accepted.\n"
                       "# TYPE wordlace_connections_accepted_total counter\n"
                       "wordlace_connections_accepted_total {}\n"
                       "# HELP wordlace_connections_refused_total Connections closed at once for a connection cap.\n"
                       "# TYPE wordlace_connections_refused_total counter\n"
                       "wordlace_connections_refused_total {}\n"
                       "# HELP wordlace_connections_timed_out_total Connections closed for a missed deadline.\n"
                       "# TYPE wordlace_connections_timed_out_total counter\n"
                       "wordlace_connections_timed_out_total {}\n"
                       "# HELP wordlace_store_bytes Size of the store.\n"
                       "# TYPE wordlace_store_bytes gauge\n"
                       "wordlace_store_bytes {}\n",
                       open_.load(), opened_.load(), refused_.load(), timedOut_.load(), storeBytes);
    return out;
}

} // namespace OnlineService
