// The desktop's analytics provider: every event is one JSON line
// {"name", "parameters", "time" (local), "user" (when known)} appended to a
// journal file (analytics.jsonl in the state folder), by a writer thread so
// the frame never waits on the disk. A line goes out in one write, so the
// journal never holds half of one. Destruction writes what is queued.
//
// With an upload address (the setting "analytics_url") the writer thread
// also posts the lines not yet sent, in batches, as {"events": [...]} with
// the signed-in user's token; what was sent is remembered in a side file
// (journal + ".sent"), so a failed upload is tried again later and nothing
// is sent twice after a success. After a failure the next try waits for the
// upload interval, and for as long as the server's Retry-After asks (429).
// A batch the server refuses for good (400, 413) is dropped with a logged line;
// batches stay within 500 events and 512 KB, so none is refused for its size.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/analytics.h"

namespace Platform {

struct AnalyticsIdentity {
    std::optional<std::string> userId;
    std::optional<std::string> bearerToken; // for the upload
};

struct AnalyticsJournalOptions {
    std::string path;
    std::string uploadUrl;                            // empty: no upload
    std::function<AnalyticsIdentity()> identity;      // asked on the main thread, per event
    size_t batchLines = 20;                           // an upload once this many wait ...
    std::chrono::milliseconds uploadEvery{30000};     // ... or this long after the last try
};

class AnalyticsJournal : public Analytics {
public:
    explicit AnalyticsJournal(AnalyticsJournalOptions options);
    ~AnalyticsJournal() override;

    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
    void SetCollectionEnabled(bool enabled) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;

    // Writes every queued line and, with an upload address, tries one upload
    // of what waits unless the server asked to wait; returns when done (tests, exit).
    void Flush();

    // The JSON line of one event (without the line feed).
    static std::string Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
                            const std::string& localTime, const std::optional<std::string>& userId);

private:
    void Run();
    void WriteLines(std::deque<std::string>& lines);
    void TryUpload();

    AnalyticsJournalOptions options_;
    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::optional<std::string> token_;
    bool collectionEnabled_ = true;
    bool flushRequested_ = false;
    uint64_t flushesDone_ = 0;
    bool stopping_ = false;
    size_t unsentLines_ = 0;
    std::chrono::steady_clock::time_point lastTry_;
    std::chrono::steady_clock::time_point retryAt_; // no upload before this, not even on Flush
    bool lastFailed_ = false;
    std::thread thread_;
};

} // namespace Platform
