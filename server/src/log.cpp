/*
 * Turns each event into one complete line before taking a lock and writing it to stderr, so that
 * lines from several threads do not mix.
 */
#include "log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace OnlineService {

namespace {
std::mutex logMutex;

std::string_view LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}
} // namespace

void WriteLog(LogLevel level, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Only the part within the second, 0 to 999, as the stamp already holds the whole seconds.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    const std::string line = fmt::format("{}.{:03}Z {}: {}\n", stamp, millis, LevelName(level), message);
    // Formatting is done by now, so threads wait for each other only during the output.
    std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string Printable(std::string_view text, std::size_t maxLength) {
    std::string out;
    for (const char c : text) {
        // Checked before each byte, so an escape begun at length 159 of 160 is still written
        // whole, giving 163 characters before the dots.
        if (out.size() >= maxLength) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            out += fmt::format("\\x{:02x}", byte);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace OnlineService
