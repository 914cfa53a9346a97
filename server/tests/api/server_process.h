// Starts the real wordlace-server binary for a test and talks to it.
#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <sys/types.h>

namespace ServerTest {

using Env = std::map<std::string, std::string>;

// A fresh directory under the system temp dir, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Answer {
    int status = 0; // 0: no answer at all
    std::string body;
};

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs the binary with exactly `env` (plus PATH) and port 0, and waits
    // for its "listening on" line. False (with the log kept) when it exits
    // first or does not get there in 15 s.
    bool Start(const Env& env, const std::string& logFile);
    void Stop();  // SIGTERM, then waits
    void Kill9(); // SIGKILL, then waits
    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    // The process's peak resident memory so far, in KiB (0 when unknown).
    long PeakRssKb() const;
    std::string Log() const;

    Answer Call(const std::string& method, const std::string& path, const std::string& authorization = "",
                const std::string& body = "") const;

private:
    void Signal(int signal);

    pid_t pid_ = -1;
    int port_ = 0;
    std::string logFile_;
};

// Runs a program (no shell) with its output appended to `logFile`; answers
// its exit status, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& logFile, const Env* env = nullptr,
               std::string* output = nullptr);

int FreePort();
std::string ReadFile(const std::string& path);

} // namespace ServerTest
