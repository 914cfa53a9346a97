/*
 * Stands between the platform logger and the device's native log, and can post exceptions to a
 * webhook. Init installs a handler that prefixes each line with its type, and a listener that logs
 * each message again with its stack trace joined on. Both can pass an exception to the reporter,
 * which sends one report per distinct stack hash. The handler, the reporter and the hook number
 * live in one shared Facility, filled by Init and emptied by Shutdown.
 */
#include "diagnostics/slack_log.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/settings.h"

namespace App {
namespace {

// Owns what exists between Init and Shutdown; a null logger means the facility is off. The
// listener number is what Shutdown needs to unhook the receiver.
struct Facility {
    std::unique_ptr<SlackLog::QelLogHandler> logger;
    std::unique_ptr<SlackLog::QelRemoteReporter> reporter;
    bool remoteReport = false;
    uint64_t listener = 0;
};

// Kept for the whole run: the logger may call in from any thread until exit.
Facility& State() {
    static Facility* facility = new Facility;
    return *facility;
}

// Set while LogMessageReceiver re-logs on this thread.
thread_local bool receiving = false;

// Indexed by the numeric value of LogType, so the order must follow that enum.
constexpr const char* kTypeNames[SlackLog::kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception"};

} // namespace

// --- log types ---

SlackLog::LogType SlackLog::FromPlatform(Platform::LogType type) {
    switch (type) {
    case Platform::LogType::Error: return LogType::Error;
    case Platform::LogType::Assert: return LogType::Assert;
    case Platform::LogType::Warning: return LogType::Warning;
    case Platform::LogType::Log: return LogType::Log;
    case Platform::LogType::Exception: return LogType::Exception;
    }
    // A value outside the cases above ends up as Log.
    return LogType::Log;
}

Platform::LogType SlackLog::ToPlatform(LogType type) {
    switch (type) {
    case LogType::Error: return Platform::LogType::Error;
    case LogType::Assert: return Platform::LogType::Assert;
    case LogType::Warning: return Platform::LogType::Warning;
    case LogType::Log: return Platform::LogType::Log;
    case LogType::Exception: return Platform::LogType::Exception;
    }
    return Platform::LogType::Log;
}

const char* SlackLog::Name(LogType type) { return kTypeNames[static_cast<int>(type)]; }

// --- the handler ---

SlackLog::QelLogHandler::QelLogHandler(std::array<bool, kLogTypeCount> enable, Platform::LogHandler native)
    : logEnable(enable), native_(std::move(native)) {}

void SlackLog::QelLogHandler::LogFormat(LogType logType, const std::string& message, const std::string& stackTrace) {
    // The enable list gates this path; LogException writes without consulting it.
    if (!logEnable[static_cast<int>(logType)]) return;
    CallNative(logType, fmt::format("{0}    {1}", Name(logType), message), stackTrace);
}

void SlackLog::QelLogHandler::LogException(const std::string& condition, const std::string& stackTrace) {
    const std::string line = fmt::format("{0}    {1}", Name(LogType::Exception), condition);
    // What the receiver re-logs it reports itself.
    if (State().remoteReport && !receiving && State().reporter) State().reporter->SendToRemote(condition, stackTrace);
    CallNative(LogType::Exception, line, stackTrace);
}

void SlackLog::QelLogHandler::CallNative(LogType logType, const std::string& line, const std::string& stackTrace) {
    if (native_) native_(line, stackTrace, ToPlatform(logType));
}

// --- the reporter ---

SlackLog::QelRemoteReporter::QelRemoteReporter(std::string remoteUrl, std::string clientVersion)
    : RemoteUrl(std::move(remoteUrl)), version_(std::move(clientVersion)) {}

// Covers the stack text alone, so different conditions with the same stack count as one report. An
// empty stack leaves the start value 2166136261. The product relies on unsigned arithmetic
// wrapping at 32 bits.
uint32_t SlackLog::QelRemoteReporter::HashOf(const std::string& stackTrace) {
    uint32_t hash = 2166136261u; // FNV-1a
    for (const unsigned char c : stackTrace) hash = (hash ^ c) * 16777619u;
    return hash;
}

// Entries stay for the reporter's lifetime and are attached to each later report. The object is
// built before locking to keep the lock short.
void SlackLog::QelRemoteReporter::SetupAdditionalData(const std::string& inTitle, const std::string& inContents) {
    Platform::OrderedJson data = Platform::OrderedJson::object();
    data["color"] = "5040ff";
    data["title"] = inTitle;
    data["text"] = inContents;
    std::lock_guard lock(mutex_);
    additionalDataList_.push_back(std::move(data));
}

// Takes mutex_ itself, so SendToRemote calls it outside its own locked blocks. Added entries
// follow the exception type and the callstack, in the order they were added.
std::string SlackLog::QelRemoteReporter::BuildPayload(const std::string& inCondition,
                                                      const std::string& inStackTrace) const {
    Platform::OrderedJson payload = Platform::OrderedJson::object();
    payload["text"] = fmt::format("Exception Occured : {0} v{1} {2}", os, version_, kProductName);
    Platform::OrderedJson attachments = Platform::OrderedJson::array();
    attachments.push_back({{"color", "ff5040"}, {"title", "Exception type"}, {"text", inCondition}});
    attachments.push_back({{"color", "50ff40"}, {"title", "Callstack"}, {"text", inStackTrace}});
    {
        std::lock_guard lock(mutex_);
        for (const Platform::OrderedJson& data : additionalDataList_) attachments.push_back(data);
    }
    payload["attachments"] = std::move(attachments);
    // Texts from the field may hold broken UTF-8: replace it rather than fail the report.
    return payload.dump(-1, ' ', false, Platform::OrderedJson::error_handler_t::replace);
}

bool SlackLog::QelRemoteReporter::SendToRemote(const std::string& inCondition, const std::string& inStackTrace) {
    if (RemoteUrl.empty()) return false;
    const uint32_t hash = HashOf(inStackTrace);
    {
        std::lock_guard lock(mutex_);
        // Search and insert share one lock, so two threads with the same stack cannot both pass.
        // The hash is stored before the post, so a repeat of that stack is refused even if the
        // post fails.
        if (std::find(reportHashValue_.begin(), reportHashValue_.end(), hash) != reportHashValue_.end()) return false;
        reportHashValue_.push_back(hash);
    }
    Platform::HttpRequest request;
    request.url = RemoteUrl;
    request.headers = {{"Method", "POST"}, {"Content-Type", "application/json"}};
    request.body = BuildPayload(inCondition, inStackTrace);
    request.timeoutSeconds = 5;
    {
        std::lock_guard lock(mutex_);
        // Copied because the request is moved into the poster next; LastRequest reads this copy.
        www_ = request;
    }
    // The answer is not examined; a failed post is not retried.
    poster_.Send(std::move(request));
    return true;
}

Platform::HttpRequest SlackLog::QelRemoteReporter::LastRequest() const {
    std::lock_guard lock(mutex_);
    return www_;
}

// --- the facility ---

void SlackLog::Init(const InitCallback& callback, bool /*fileLog*/, bool inRemoteReport,
                    const std::string& inClientVersion, const std::vector<LogType>& logTypes) {
    Facility& state = State();
    // A second Init takes down the first, or the old listener would stay registered beside the new
    // one.
    if (state.logger) Shutdown();
    // Starts all false, so types left out of logTypes are dropped by LogFormat.
    std::array<bool, kLogTypeCount> enable{};
    for (const LogType type : logTypes) enable[static_cast<int>(type)] = true;

    // The platform's own writer is the device's native log here.
    state.logger = std::make_unique<QelLogHandler>(enable, Platform::Logger::DefaultHandler());
    state.reporter =
        std::make_unique<QelRemoteReporter>(Platform::Settings::GetOr("error_webhook_url", ""), inClientVersion);
    state.remoteReport = inRemoteReport;
    QelLogHandler* handler = state.logger.get();
    // The lambda holds a raw pointer to the logger owned by the state, which must therefore
    // outlive the installed handler.
    Platform::Logger::SetHandler([handler](const std::string& message, const std::string& stackTrace,
                                           Platform::LogType type) {
        if (type == Platform::LogType::Exception) {
            handler->LogException(message, stackTrace);
        } else {
            handler->LogFormat(FromPlatform(type), message, stackTrace);
        }
    });
    state.listener = Platform::Logger::AddListener(&SlackLog::LogMessageReceiver);
    if (callback) callback(true);
}

void SlackLog::Shutdown() {
    Facility& state = State();
    if (!state.logger) return;
    // The hooks come off before the objects they use are destroyed, and the reporter is waited for
    // while it still exists.
    Platform::Logger::RemoveListener(state.listener);
    Platform::Logger::ResetHandler();
    if (state.reporter) state.reporter->WaitIdle();
    state.listener = 0;
    state.remoteReport = false;
    state.reporter.reset();
    state.logger.reset();
}

void SlackLog::LogMessageReceiver(const std::string& condition, const std::string& stackTrace,
                                  Platform::LogType type) {
    // The re-log below reaches this listener again; hear it once.
    if (receiving) return;
    receiving = true;
    // Goes through the platform logger, so the handler runs again with the flag set. The flag is
    // per thread, so messages logged meanwhile on other threads are still heard.
    Platform::Logger::Write(type, fmt::format("{0}\n{1}", condition, stackTrace));
    receiving = false;
    Facility& state = State();
    if (type == Platform::LogType::Exception && state.remoteReport && state.reporter) {
        // LogException may already have sent this stack; the reporter's hash list then refuses the
        // second attempt.
        state.reporter->SendToRemote(condition, stackTrace);
    }
}

void SlackLog::Write(LogType type, const std::string& message) {
    // Goes straight to the handler, past the listener, so even an Exception written here is not
    // reported remotely.
    if (QelLogHandler* handler = State().logger.get()) {
        handler->LogFormat(type, message);
        return;
    }
    Platform::Logger::Write(ToPlatform(type), message);
}

void SlackLog::SetupAddtionalData(const std::string& inTitle, const std::string& inContents) {
    // Without a reporter the entry is dropped, and each Init starts with an empty list.
    if (State().reporter) State().reporter->SetupAdditionalData(inTitle, inContents);
}

std::string SlackLog::GetLogFilePath(const std::string& fn) {
    // The name "run" gives run.log directly under the data directory.
    return fmt::format("{0}/{1}.log", Platform::Paths::DataDir(), fn);
}

// Nothing sets it: the facility reports itself initialised only to its own hooks.
bool SlackLog::IsInitialized() { return false; }

// Null while the facility is off; the pointer is borrowed and ends with the next Shutdown or Init.
SlackLog::QelLogHandler* SlackLog::qelLogger() { return State().logger.get(); }
SlackLog::QelRemoteReporter* SlackLog::qelRemoteReporter() { return State().reporter.get(); }
bool SlackLog::bRemoteReport() { return State().remoteReport; }

} // namespace App
