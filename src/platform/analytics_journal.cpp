#include "platform/analytics_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/http_client.h"
#include "platform/json.h"
#include "platform/local_clock.h"
#include "platform/logger.h"

namespace Platform {
namespace {

constexpr size_t kMaxUploadLines = 500;
// Half the service's default largest body: a batch refused as too large (413)
// would be dropped, with events it would have taken in smaller batches.
constexpr size_t kMaxUploadBytes = 512 * 1024;
// A server asking for more than this is not believed: the events would wait too long.
constexpr long kLongestRetryAfter = 3600;

std::string SentFile(const std::string& journal) { return journal + ".sent"; }

uint64_t ReadSentOffset(const std::string& journal) {
    std::ifstream in(SentFile(journal));
    uint64_t offset = 0;
    if (in >> offset) return offset;
    return 0;
}

// Replaced whole (written aside, then renamed), so a crash leaves the old or the new offset.
void WriteSentOffset(const std::string& journal, uint64_t offset) {
    const std::string target = SentFile(journal);
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << offset << '\n';
        if (!out) {
            Debug::LogError("Analytics: cannot record what was uploaded in " + target);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error) Debug::LogError("Analytics: cannot record what was uploaded in " + target);
}

// A batch the server has read and will not take, however often it is sent:
// malformed (400) or beyond what it keeps (413). A server error, 429, a
// refused token or no answer says nothing of the batch: it is kept.
bool BatchNeverTaken(const HttpResponse& response) {
    return response.error.empty() && (response.status == 400 || response.status == 413);
}

} // namespace

AnalyticsJournal::AnalyticsJournal(AnalyticsJournalOptions options)
    : options_(std::move(options)), lastTry_(std::chrono::steady_clock::now()) {
    fd_ = ::open(options_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) Debug::LogErrorf("Analytics: cannot open {}: {}", options_.path, std::strerror(errno));
    thread_ = std::thread([this] { Run(); });
}

AnalyticsJournal::~AnalyticsJournal() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

std::string AnalyticsJournal::Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
                                   const std::string& localTime, const std::optional<std::string>& userId) {
    OrderedJson line = OrderedJson::object();
    line["name"] = name;
    OrderedJson values = OrderedJson::object();
    for (const AnalyticsParameter& p : parameters) {
        std::visit([&](const auto& v) { values[p.name] = v; }, p.value);
    }
    line["parameters"] = std::move(values);
    line["time"] = localTime;
    if (userId) line["user"] = *userId;
    return line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

void AnalyticsJournal::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    const AnalyticsIdentity who = options_.identity ? options_.identity() : AnalyticsIdentity{};
    std::string line = Line(name, parameters, LocalClock::Now().ToIso(), who.userId) + "\n";
    {
        std::lock_guard lock(mutex_);
        if (!collectionEnabled_) return;
        queue_.push_back(std::move(line));
        if (who.bearerToken) token_ = who.bearerToken;
    }
    changed_.notify_all();
}

void AnalyticsJournal::SetCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collectionEnabled_ = enabled;
}

void AnalyticsJournal::SetUserProperty(const std::string& name, const std::string& value) {
    LogEvent("user_property", {{name, value}});
}

void AnalyticsJournal::Flush() {
    std::unique_lock lock(mutex_);
    const uint64_t target = flushesDone_ + 1;
    flushRequested_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return flushesDone_ >= target || stopping_; });
}

void AnalyticsJournal::WriteLines(std::deque<std::string>& lines) {
    for (const std::string& line : lines) {
        if (fd_ < 0) break;
        // One write per line: an append of this size lands whole or not at all.
        const ssize_t written = ::write(fd_, line.data(), line.size());
        if (written != static_cast<ssize_t>(line.size())) {
            Debug::LogErrorf("Analytics: writing {} failed: {}", options_.path, std::strerror(errno));
            break;
        }
        ++unsentLines_;
    }
    lines.clear();
}

void AnalyticsJournal::TryUpload() {
    lastTry_ = std::chrono::steady_clock::now();
    std::optional<std::string> token;
    {
        std::lock_guard lock(mutex_);
        token = token_;
    }
    const uint64_t from = ReadSentOffset(options_.path);
    std::ifstream in(options_.path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    OrderedJson events = OrderedJson::array();
    uint64_t end = from;
    size_t bytes = 0;
    std::string text;
    while (events.size() < kMaxUploadLines && std::getline(in, text)) {
        if (in.eof()) break; // no line feed yet: the line is still being written
        if (!events.empty() && bytes + text.size() > kMaxUploadBytes) break; // the next batch's
        end += text.size() + 1;
        bytes += text.size() + 1;
        if (auto event = ParseJson(text); event && event->is_object()) {
            events.push_back(std::move(*event));
        } else {
            Debug::LogError("Analytics: a damaged line of " + options_.path + " is skipped");
        }
    }
    if (end == from) {
        unsentLines_ = 0;
        return;
    }
    if (!token) return; // not signed in yet: the lines wait
    HttpRequest request;
    request.url = options_.uploadUrl;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + *token}};
    OrderedJson body = OrderedJson::object();
    body["events"] = std::move(events);
    request.body = body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    const size_t count = body["events"].size();
    const HttpResponse response = SendHttp(request);
    if (BatchNeverTaken(response)) {
        // Sent again it would be refused again, every interval, and hold up the events behind it.
        Debug::LogErrorf("Analytics upload refused for good (status {}); its {} events are dropped", response.status,
                         count);
        lastFailed_ = false;
        WriteSentOffset(options_.path, end);
        unsentLines_ = 0;
        return;
    }
    if (!response.ok()) {
        lastFailed_ = true;
        if (response.retryAfterSeconds > 0) {
            retryAt_ = lastTry_ + std::chrono::seconds(std::min(response.retryAfterSeconds, kLongestRetryAfter));
        }
        Debug::LogWarningf("Analytics upload not accepted ({}); the events are kept for the next try",
                           response.error.empty() ? fmt::format("status {}", response.status) : response.error);
        return;
    }
    lastFailed_ = false;
    WriteSentOffset(options_.path, end);
    unsentLines_ = 0;
}

void AnalyticsJournal::Run() {
    const bool uploads = !options_.uploadUrl.empty();
    std::unique_lock lock(mutex_);
    while (true) {
        const auto due = std::max(lastTry_ + options_.uploadEvery, retryAt_);
        auto ready = [&] { return stopping_ || flushRequested_ || !queue_.empty(); };
        if (uploads) {
            changed_.wait_until(lock, due, ready);
        } else {
            changed_.wait(lock, ready);
        }
        std::deque<std::string> lines;
        lines.swap(queue_);
        const bool flush = flushRequested_;
        flushRequested_ = false;
        const bool stop = stopping_;
        lock.unlock();
        WriteLines(lines);
        const auto now = std::chrono::steady_clock::now();
        // A full batch goes at once, but not again straight after a failure:
        // then it waits for the next interval.
        const bool timeToTry = (!lastFailed_ && unsentLines_ >= options_.batchLines) || now >= due;
        // At exit the lines stay in the journal for the next run's upload.
        if (uploads && !stop && (flush || timeToTry) && now >= retryAt_) TryUpload();
        lock.lock();
        if (flush) {
            ++flushesDone_;
            changed_.notify_all();
        }
        if (stop && queue_.empty()) return;
    }
}

} // namespace Platform
