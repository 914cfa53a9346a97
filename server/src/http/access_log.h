// One line per answered request: time, client address, method, path,
// status, body bytes, milliseconds. Never a query, header or body, so never
// a token. Lines are gathered and written by a thread of their own, so a
// request never waits for the log.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace OnlineService {

class AccessLog {
public:
    // Writes to `fd` (stderr by default); off when `enabled` is false.
    explicit AccessLog(bool enabled, int fd = 2);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void Record(std::string_view peer, std::string_view method, std::string_view path, int status, std::size_t bytes,
                double seconds);

private:
    void WriteLoop();

    const bool enabled_;
    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    std::size_t dropped_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace OnlineService
