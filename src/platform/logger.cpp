/*
 * Sends each message to the installed handler, or to the default writer if there is none, and then
 * to the listeners. Write copies the callbacks under the state mutex and calls them after
 * releasing it, so a callback can log or change listeners without deadlocking. The default writer
 * takes the same mutex for its output and for moving a full file aside. The exception helpers turn
 * a caught exception into a log line with its type name and a stack trace.
 */
#include "platform/logger.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/stack_trace.h"

namespace Platform {
namespace {

struct LoggerState {
    std::mutex mutex;
    LogHandler handler;
    std::vector<std::pair<uint64_t, LogListener>> listeners;
    uint64_t nextListener = 1;
    std::FILE* file = nullptr;
    std::string filePath;
    uint64_t fileBytes = 0;
    uint64_t maxFileBytes = Logger::kDefaultMaxFileBytes;
    bool stderrEnabled = true;
};

LoggerState& State() {
    static LoggerState state;
    return state;
}

// Local wall-clock time of the machine (not the game's settable clock), to the millisecond.
std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return fmt::format("{}.{:03}", text, millis);
}

void OpenFileLocked(LoggerState& state) {
    // The caller holds the mutex. Appending keeps earlier content, and the byte count starts from
    // the existing size so that this content counts towards the limit.
    state.file = std::fopen(state.filePath.c_str(), "a");
    std::error_code error;
    const auto size = std::filesystem::file_size(state.filePath, error);
    state.fileBytes = error ? 0 : size;
}

// Moves a full log aside before the next line; the previous one is kept as ".1".
void RotateIfFullLocked(LoggerState& state) {
    // The size is checked before a line is written, so a file can pass the limit by its last line:
    // with a limit of 100, a file at 90 takes a 20-byte line and is moved at the next one.
    if (!state.file || state.fileBytes < state.maxFileBytes) return;
    std::fclose(state.file);
    std::error_code error;
    // If the rename fails, the same file is opened again and appended to, so logging goes on.
    std::filesystem::rename(state.filePath, state.filePath + ".1", error);
    OpenFileLocked(state);
}

void WriteDefault(const std::string& message, const std::string& stackTrace, LogType type) {
    LoggerState& state = State();
    std::string line = fmt::format("{} [{}] {}\n", Timestamp(), LogTypeName(type), message);
    // A trace gets a final newline if it lacks one, so the next entry starts on its own line.
    if (!stackTrace.empty()) line += stackTrace.back() == '\n' ? stackTrace : stackTrace + "\n";
    std::lock_guard lock(state.mutex);
    if (state.stderrEnabled) std::fputs(line.c_str(), stderr);
    if (state.file) {
        RotateIfFullLocked(state);
        // Rotation closes and reopens the file, and the reopening can fail, so the pointer is
        // tested again.
        if (state.file) {
            std::fputs(line.c_str(), state.file);
            // Flushing after each line hands it to the system at once, so it is not lost from the
            // buffer if the process crashes.
            std::fflush(state.file);
            state.fileBytes += line.size();
        }
    }
}

std::string CurrentExceptionTypeName() {
    // This finds a type only while an exception is being handled, so the function is called from
    // inside catch blocks.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown exception";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type->name();
    // The demangled name is allocated with malloc and belongs to the caller. Freeing a null
    // pointer after a failure has no effect.
    std::free(name);
    return text;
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
    std::vector<LogListener> listeners;
    {
        std::lock_guard lock(State().mutex);
        handler = State().handler;
        // The listeners are copied, so one removed while a message is being delivered can still
        // receive that message.
        for (const auto& [id, listener] : State().listeners) listeners.push_back(listener);
    }
    const std::string text(message);
    const std::string trace(stackTrace);
    if (handler) {
        handler(text, trace, type);
    } else {
        WriteDefault(text, trace, type);
    }
    for (const LogListener& listener : listeners) listener(text, trace, type);
}

LogHandler Logger::SetHandler(LogHandler handler) {
    std::lock_guard lock(State().mutex);
    // An empty stored handler stands for the default writer. The default is returned in its place,
    // so the caller gets something it can call or install again.
    LogHandler previous = State().handler ? State().handler : LogHandler(WriteDefault);
    State().handler = std::move(handler);
    return previous;
}

void Logger::ResetHandler() {
    std::lock_guard lock(State().mutex);
    State().handler = nullptr;
}

LogHandler Logger::DefaultHandler() { return WriteDefault; }

uint64_t Logger::AddListener(LogListener listener) {
    std::lock_guard lock(State().mutex);
    // Ids start at 1 and count upwards without reuse, so removing an old id cannot hit a newer
    // listener.
    const uint64_t id = State().nextListener++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void Logger::RemoveListener(uint64_t id) {
    std::lock_guard lock(State().mutex);
    std::erase_if(State().listeners, [id](const auto& entry) { return entry.first == id; });
}

void Logger::SetLogFile(const std::string& path, uint64_t maxBytes) {
    LoggerState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    // The pointer is cleared after closing, so an empty path leaves file output off and the writer
    // does not touch a closed file.
    state.file = nullptr;
    state.filePath = path;
    state.maxFileBytes = maxBytes;
    if (!path.empty()) OpenFileLocked(state);
}

void LogExceptionPtr(std::string_view what, std::exception_ptr failure) {
    try {
        // Rethrowing is how the stored exception gets a type the handlers below can match. The
        // pointer must not be null.
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        Logger::Write(LogType::Exception, fmt::format("{}: {}: {}", what, CurrentExceptionTypeName(), e.what()),
                      LastThrowStackTrace());
    } catch (...) {
        Logger::Write(LogType::Exception, fmt::format("{}: {}", what, CurrentExceptionTypeName()),
                      LastThrowStackTrace());
    }
}

void RunGuarded(std::string_view what, const std::function<void()>& work) {
    try {
        // An empty function throws std::bad_function_call here, which is logged like any other
        // failure.
        work();
    } catch (...) {
        LogExceptionPtr(what, std::current_exception());
    }
}

void Logger::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    // This affects the default writer only; an installed handler decides for itself where its
    // output goes.
    State().stderrEnabled = enabled;
}

} // namespace Platform
