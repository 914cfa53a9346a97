/*
 * Formats access lines on the request threads and writes them from one background thread. Record
 * appends to a shared buffer under the mutex; WriteLoop swaps that buffer out about every
 * kFlushEvery and writes it with the mutex released, so a slow descriptor does not hold up Record.
 * The destructor asks for a last pass and joins the writer.
 */
#include "http/access_log.h"

#include "log.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

namespace OnlineService {

namespace {

// Lines past this wait for the writer instead of growing the buffer.
constexpr std::size_t kMaxPending = 4 * 1024 * 1024;
constexpr auto kFlushEvery = std::chrono::milliseconds(100);

std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", text, millis);
}

} // namespace

AccessLog::AccessLog(bool enabled, int fd) : enabled_(enabled), fd_(fd) {
    if (enabled_) {
        writer_ = std::thread([this] { WriteLoop(); });
    }
}

AccessLog::~AccessLog() {
    if (!enabled_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the writer cannot test it, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void AccessLog::Record(std::string_view peer, std::string_view method, std::string_view path, int status, std::size_t bytes,
                       double seconds) {
    if (!enabled_) {
        return;
    }
    const std::string line = fmt::format("{} access: {} {} {} {} {} {:.3f}ms\n", Stamp(), peer, Printable(method, 16),
                                          Printable(path), status, bytes, seconds * 1000);
    std::unique_lock lock(mutex_);
    // The line is formatted before the lock is taken, so only the size test and the append happen
    // under it.
    if (pending_.size() + line.size() > kMaxPending) {
        ++dropped_; // the writer is far behind; dropping a line beats stalling requests
        wake_.notify_one();
        return;
    }
    pending_ += line;
}

void AccessLog::WriteLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait_for(lock, kFlushEvery, [this] { return stopping_; });
        std::string out;
        out.swap(pending_);
        if (dropped_ > 0) {
            out += fmt::format("{} warning: access log fell behind, {} line(s) dropped\n", Stamp(), dropped_);
            dropped_ = 0;
        }
        // Read under the same lock as the swap, so lines recorded before the stop are in this
        // final batch.
        const bool last = stopping_;
        lock.unlock();
        for (std::size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(fd_, out.data() + at, out.size() - at);
            if (n <= 0) {
                // A failed write gives up the rest of this batch; the loop goes on with the next
                // one.
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        if (last) {
            return;
        }
        lock.lock();
    }
}

} // namespace OnlineService
