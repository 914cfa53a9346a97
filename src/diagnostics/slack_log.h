// SlackLog: the framework's diagnostics. Once initialised it takes over the
// app's log output, keeps the log types of its enable table, and posts every
// distinct exception, with its stack trace, to a chat service's incoming
// webhook (the setting "error_webhook_url", a secret: never logged).
//
// Until Init, Log/Warning/Error go to the platform's logger and nothing is
// reported. Init installs QelLogHandler as the logger's handler (it writes
// what it keeps to the platform's own log) and listens to the logger with
// LogMessageReceiver, which re-logs what it hears; a thread-local guard keeps
// that re-log from being heard again. Reports are built under one lock and
// posted on a worker thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/http_client.h"
#include "platform/json.h"
#include "platform/logger.h"

namespace App {

class SlackLog {
public:
    // The index of the enable table.
    enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
    static constexpr int kLogTypeCount = 5;
    static LogType FromPlatform(Platform::LogType type);
    static Platform::LogType ToPlatform(LogType type);
    static const char* Name(LogType type);

    using InitCallback = std::function<void(bool isSuccess)>;

    class QelLogHandler {
    public:
        // native: where kept lines are written (the platform's own log).
        QelLogHandler(std::array<bool, kLogTypeCount> enable, Platform::LogHandler native);
        std::array<bool, kLogTypeCount> logEnable{};

        // "{type}    {message}" to the native log when the type is enabled.
        void LogFormat(LogType logType, const std::string& message, const std::string& stackTrace = {});
        // condition: "{exception type}: {message}"; reported when remote reports are on.
        void LogException(const std::string& condition, const std::string& stackTrace);
        void CallNative(LogType logType, const std::string& line, const std::string& stackTrace);

    private:
        Platform::LogHandler native_;
    };

    class QelRemoteReporter {
    public:
        static constexpr const char* kProductName = "Wordlace";
        QelRemoteReporter(std::string remoteUrl, std::string clientVersion);

        const std::string RemoteUrl;
        const std::string os = "aos";

        void SetupAdditionalData(const std::string& inTitle, const std::string& inContents);
        // Posts one report per distinct stack trace; false when nothing was posted.
        bool SendToRemote(const std::string& inCondition, const std::string& inStackTrace);
        // The report's JSON text, as posted.
        std::string BuildPayload(const std::string& inCondition, const std::string& inStackTrace) const;
        // Waits until every report posted so far has been sent (tests, exit).
        void WaitIdle() { poster_.WaitIdle(); }
        // The last posted request ("_www").
        Platform::HttpRequest LastRequest() const;

        static uint32_t HashOf(const std::string& stackTrace);

    private:
        const std::string version_;
        mutable std::mutex mutex_;
        std::vector<uint32_t> reportHashValue_;
        std::vector<Platform::OrderedJson> additionalDataList_;
        Platform::HttpRequest www_;
        Platform::HttpWorker poster_;
    };

    static void Init(const InitCallback& callback, bool fileLog, bool inRemoteReport,
                     const std::string& inClientVersion, const std::vector<LogType>& logTypes);
    // Sends what is waiting, puts the platform's logger back and forgets the
    // facility (exit, tests).
    static void Shutdown();

    template <typename... Args>
    static void Log(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogType::Log, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogType::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogType::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    static void SetupAddtionalData(const std::string& inTitle, const std::string& inContents);
    // "{persistent data folder}/{fn}.log"; nothing writes to it.
    static std::string GetLogFilePath(const std::string& fn);
    static bool IsInitialized();

    static QelLogHandler* qelLogger();
    static QelRemoteReporter* qelRemoteReporter();
    static bool bRemoteReport();

    // The logger's listener: re-logs "{condition}\n{stackTrace}" at the same
    // type and reports exceptions.
    static void LogMessageReceiver(const std::string& condition, const std::string& stackTrace,
                                   Platform::LogType type);

private:
    static void Write(LogType type, const std::string& message);
};

} // namespace App
