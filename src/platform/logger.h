// The platform logger: five log types, one replaceable handler and listeners.
//
// Every line goes through the current handler; the default handler writes to
// stderr and to the log file set with SetLogFile, each line stamped with the
// local time. Replace the handler to filter or forward lines (remote error
// reports do); restore it with ResetHandler. Listeners hear every line after
// the handler, on the thread that logged it.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogType { Log, Warning, Error, Exception, Assert };

// "Log", "Warning", "Error", "Exception", "Assert".
std::string_view LogTypeName(LogType type);

// message, stack trace (may be empty), type.
using LogHandler = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
using LogListener = LogHandler;

class Logger {
public:
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Returns the handler that was in place, so callers can chain to it.
    static LogHandler SetHandler(LogHandler handler);
    static void ResetHandler();
    static LogHandler DefaultHandler();

    // Every line after the handler has taken it; the id removes the listener.
    static uint64_t AddListener(LogListener listener);
    static void RemoveListener(uint64_t id);

    // Default handler also appends to this file; empty path turns the file off.
    // A file that grows past maxBytes is moved to path + ".1" (replacing the
    // older one) and a new file is started.
    static constexpr uint64_t kDefaultMaxFileBytes = 4u << 20;
    static void SetLogFile(const std::string& path, uint64_t maxBytes = kDefaultMaxFileBytes);
    // Default handler writes to stderr unless silenced (tests, driver).
    static void SetStderrEnabled(bool enabled);
};

// Logs the exception as one Exception line "what: <its type>: <its message>",
// with the stack trace of the place that threw it.
void LogExceptionPtr(std::string_view what, std::exception_ptr failure);
// Runs work; an exception it throws is logged with LogExceptionPtr and goes
// no further, so one failing callback does not end the frame.
void RunGuarded(std::string_view what, const std::function<void()>& work);

} // namespace Platform

// The call sites game code uses.
namespace Debug {
inline void Log(std::string_view message) { Platform::Logger::Write(Platform::LogType::Log, message); }
inline void LogWarning(std::string_view message) { Platform::Logger::Write(Platform::LogType::Warning, message); }
inline void LogError(std::string_view message) { Platform::Logger::Write(Platform::LogType::Error, message); }
inline void LogException(std::string_view message, std::string_view stackTrace = {}) {
    Platform::Logger::Write(Platform::LogType::Exception, message, stackTrace);
}
inline void LogAssert(std::string_view message) { Platform::Logger::Write(Platform::LogType::Assert, message); }

template <typename... Args>
void Logf(fmt::format_string<Args...> format, Args&&... args) {
    Log(fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarningf(fmt::format_string<Args...> format, Args&&... args) {
    LogWarning(fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogErrorf(fmt::format_string<Args...> format, Args&&... args) {
    LogError(fmt::format(format, std::forward<Args>(args)...));
}
} // namespace Debug
