// The service's log: one line per event on stderr, with a UTC time stamp.
//
// Request data (paths, names) is untrusted; pass it through Printable before
// it goes into a line. Tokens and keys never go into a line at all.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace OnlineService {

enum class LogLevel { Info, Warning, Error };

void WriteLog(LogLevel level, std::string_view message);

// Non-printable bytes as \xNN, cut to maxLength with "..." appended.
std::string Printable(std::string_view text, std::size_t maxLength = 160);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace OnlineService
