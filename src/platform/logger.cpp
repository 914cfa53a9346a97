#include "platform/logger.h"

#include <cstdio>
#include <mutex>

namespace Platform {
namespace {

struct LoggerState {
    std::mutex mutex;
    LogHandler handler;
    std::FILE* file = nullptr;
    bool stderrEnabled = true;
};

LoggerState& State() {
    static LoggerState state;
    return state;
}

void WriteDefault(const std::string& message, const std::string& stackTrace, LogType type) {
    LoggerState& state = State();
    std::lock_guard lock(state.mutex);
    const std::string line = fmt::format("[{}] {}\n", LogTypeName(type), message);
    if (state.stderrEnabled) {
        std::fputs(line.c_str(), stderr);
        if (!stackTrace.empty()) std::fprintf(stderr, "%s\n", stackTrace.c_str());
    }
    if (state.file) {
        std::fputs(line.c_str(), state.file);
        if (!stackTrace.empty()) std::fprintf(state.file, "%s\n", stackTrace.c_str());
        std::fflush(state.file);
    }
}

} // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
    case LogType::Assert: return "Assert";
    }
    return "Log";
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogHandler handler;
    {
        std::lock_guard lock(State().mutex);
        handler = State().handler;
    }
    const std::string text(message);
    const std::string trace(stackTrace);
    if (handler) {
        handler(text, trace, type);
    } else {
        WriteDefault(text, trace, type);
    }
}

LogHandler Logger::SetHandler(LogHandler handler) {
    std::lock_guard lock(State().mutex);
    LogHandler previous = State().handler ? State().handler : LogHandler(WriteDefault);
    State().handler = std::move(handler);
    return previous;
}

void Logger::ResetHandler() {
    std::lock_guard lock(State().mutex);
    State().handler = nullptr;
}

LogHandler Logger::DefaultHandler() { return WriteDefault; }

void Logger::SetLogFile(const std::string& path) {
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void LogExceptionPtr(std::string_view what, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Logger::Write(LogType::Exception, fmt::format("{}: {}", what, e.what()));
    } catch (...) {
        Logger::Write(LogType::Exception, fmt::format("{}: unknown exception", what));
    }
}

void RunGuarded(std::string_view what, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        LogExceptionPtr(what, std::current_exception());
    }
}

void Logger::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

} // namespace Platform
