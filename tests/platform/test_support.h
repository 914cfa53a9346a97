// Helpers shared by the platform tests: a temporary directory and a log
// recorder that replaces the logger's handler for one test.
#pragma once

#include "platform/kv_store.h"
#include "platform/logger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PlatformTest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct LogLine {
    Platform::LogType type;
    std::string message;
};

class LogRecorder {
public:
    LogRecorder() {
        Platform::Logger::SetHandler([this](const std::string& message, const std::string&, Platform::LogType type) {
            lines.push_back({type, message});
        });
    }
    ~LogRecorder() { Platform::Logger::ResetHandler(); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    size_t Count(Platform::LogType type) const {
        size_t n = 0;
        for (const LogLine& line : lines) n += line.type == type;
        return n;
    }
    std::vector<LogLine> lines;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Forks a child that opens the store at storePath, runs writes, tells the
// parent the setters have returned and is then killed by the parent with
// SIGKILL: no close, no flush, no exit handlers. The caller's store must be
// closed (a connection must not cross fork()); reopen it afterwards to check.
inline ::testing::AssertionResult WriteThenSigkill(const std::string& storePath, const std::function<void()>& writes) {
    int ready[2];
    if (pipe(ready) != 0) return ::testing::AssertionFailure() << "pipe failed";
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        close(ready[0]);
        if (!Platform::Prefs::Open(storePath)) _exit(3);
        writes();
        const char confirmed = 'w';
        if (write(ready[1], &confirmed, 1) != 1) _exit(4);
        for (;;) pause();
    }
    close(ready[1]);
    char confirmed = 0;
    const bool wrote = read(ready[0], &confirmed, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!wrote) return ::testing::AssertionFailure() << "the child did not confirm its writes";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure() << "the child was not killed by SIGKILL";
    return ::testing::AssertionSuccess();
}

// Runs writes in a child on its own connection to the store, then kills the
// child; writes may kill it sooner (raise(SIGKILL)) to stop part way.
inline ::testing::AssertionResult RunThenSigkill(const std::string& storePath, const std::function<void()>& writes) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        if (!Platform::Prefs::Open(storePath)) _exit(3);
        writes();
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure() << "the child was not killed by SIGKILL";
    return ::testing::AssertionSuccess();
}

} // namespace PlatformTest
