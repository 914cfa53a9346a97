// Runs build/wordlace as a subprocess and converses with its automation
// driver line by line. Every end-to-end test drives the app through this.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace E2E {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Environment changes for a child: a value sets the variable, none unsets it.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// This process's environment with `changes` applied in order, as NAME=VALUE
// entries for execve. Built before a fork: a child of a test with threads
// must not allocate (it can deadlock on a lock another thread held).
std::vector<std::string> ChildEnvironment(const std::vector<EnvChange>& changes);
// Pointers into `entries`, ending with a null, for execve.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& entries);

// Runs the binary with args to the end (stdin gets input, then closes).
RunResult RunWordlace(const std::vector<std::string>& args, const std::string& input = {},
                      const std::vector<EnvChange>& env = {}, int timeoutMs = 60000);

// wordlace --headless --script - --data-dir DIR [extra args]; DIR is a fresh
// temporary directory unless given, removed at the end when it was made here.
// Backend::Window leaves out --headless: the driver steps the SDL window.
class DriverProcess {
public:
    enum class Backend { Headless, Window };
    explicit DriverProcess(std::vector<std::string> extraArgs = {}, std::string dataDir = {},
                           Backend backend = Backend::Headless);
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Sends one command and returns its answer line (without the line feed);
    // "<no answer>" when none came within the time.
    std::string Ask(const std::string& command, int timeoutMs = 30000);
    // Sends quit (unless already gone) and waits; the exit status.
    int Quit(int timeoutMs = 30000);
    const std::string& dataDir() const { return dataDir_; }
    // What the app wrote to stderr so far (its log).
    std::string Log() const;

private:
    bool ReadLine(std::string& line, int timeoutMs);
    int Wait(int timeoutMs);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::string dataDir_;
    std::string errFile_;
    bool ownDir_ = false;
};

// A conversation: each command with the answer it must get. Fails the test
// at every line whose answer differs, naming the command.
using Exchange = std::pair<std::string, std::string>;
void ExpectConversation(DriverProcess& app, const std::vector<Exchange>& lines);

} // namespace E2E
