// Helpers shared by the platform tests: a temporary directory and a log
// recorder that replaces the logger's handler for one test.
#pragma once

#include "platform/logger.h"

#include <filesystem>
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

} // namespace PlatformTest
