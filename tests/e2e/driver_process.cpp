/*
 * Runs the game binary as a child process, either once to its end or as a line-by-line
 * conversation over pipes. Both paths go through Spawn, which prepares arguments and environment,
 * forks, and hands back the parent's pipe ends; WaitFor later reaps the child. A conversation
 * writes one command line and reads one answer line, keeping surplus bytes in a buffer shared by
 * later reads. Stderr goes to a file in the data or temporary directory, so it must be read before
 * that directory is removed.
 */
#include "e2e/driver_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace E2E {
namespace {

using Clock = std::chrono::steady_clock;

std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-e2e-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern itself holds the new directory's name; an
    // empty string means it could not be made.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the binary with stdin and stdout on pipes and stderr into errFile.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<EnvChange>& env, const std::string& errFile,
            int& toChild, int& fromChild) {
    // A first start maps the system language: Korean here, whatever this
    // machine's, unless a test sets LANGUAGE itself.
    std::vector<EnvChange> changes{{"LANGUAGE", "ko_KR"}};
    // Changes apply in order, so a caller's LANGUAGE entry replaces ko_KR, and one without a value
    // leaves the variable unset.
    changes.insert(changes.end(), env.begin(), env.end());
    std::vector<std::string> environment = ChildEnvironment(changes);
    std::vector<char*> envp = EnvironmentPointers(environment);
    // The install test points this at an installed copy of the game.
    const char* installed = std::getenv("WORDLACE_E2E_BINARY");
    std::string binary = installed && *installed ? installed : WORDLACE_BINARY;
    // execve takes non-const char pointers, so the arguments are copied; argv points into these
    // strings, which must stay unchanged until the fork.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe(in) != 0) return -1;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        // The duplicates on 0 and 1 stay open. If the child kept in[1], it would hold its own
        // stdin open and never see end of input.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execve(binary.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; the caller sees status 127.
        _exit(127);
    }
    // The parent drops the child's ends; while it held out[1], reading the child's output could
    // never reach end of file.
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return -1;
    }
    toChild = in[1];
    fromChild = out[0];
    return pid;
}

// Polls every 2 ms until the child ends. A normal exit gives its code; death by signal, a waitpid
// error or a timeout gives -1.
int WaitFor(pid_t pid, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(2000);
    }
}

} // namespace

std::vector<std::string> ChildEnvironment(const std::vector<EnvChange>& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.emplace_back(*e);
    for (const auto& [name, value] : changes) {
        const std::string prefix = name + "=";
        // The "=" in the prefix keeps longer names apart: changing LANG removes "LANG=C" but not
        // "LANGUAGE=en".
        std::erase_if(entries, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
        if (value) entries.push_back(prefix + *value);
    }
    return entries;
}

std::vector<char*> EnvironmentPointers(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (std::string& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

RunResult RunWordlace(const std::vector<std::string>& args, const std::string& input,
                      const std::vector<EnvChange>& env, int timeoutMs) {
    RunResult result;
    const std::string dir = TempDir();
    const std::string errFile = dir + "/stderr";
    int toChild = -1, fromChild = -1;
    const pid_t pid = Spawn(args, env, errFile, toChild, fromChild);
    if (pid < 0) return result;
    // Writing to a child that has exited then returns an error instead of killing the whole test
    // process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(toChild, input.data(), input.size()) < 0) { /* the child may have gone */ }
    close(toChild);
    char chunk[4096];
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fromChild, POLLIN, 0};
        // Waits in slices of at most 100 ms, so the deadline is checked again even while the child
        // is silent.
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fromChild, chunk, sizeof chunk);
        if (n <= 0) break;
        result.out.append(chunk, static_cast<size_t>(n));
    }
    close(fromChild);
    // After end of output or the deadline, the child gets 5 more seconds to exit before it is
    // killed.
    result.status = WaitFor(pid, 5000);
    result.err = ReadFile(errFile);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

DriverProcess::DriverProcess(std::vector<std::string> extraArgs, std::string dataDir, Backend backend)
    : dataDir_(std::move(dataDir)) {
    if (dataDir_.empty()) {
        dataDir_ = TempDir();
        ownDir_ = true;
    }
    errFile_ = dataDir_ + "/driver-stderr.log";
    std::vector<std::string> args = {"--script", "-", "--data-dir", dataDir_};
    if (backend == Backend::Headless) args.insert(args.begin(), "--headless");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    signal(SIGPIPE, SIG_IGN);
    pid_ = Spawn(args, {}, errFile_, in_, out_);
}

DriverProcess::~DriverProcess() {
    if (pid_ > 0) Quit(5000);
    if (ownDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

bool DriverProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const size_t feed = buffer_.find('\n');
        // Serves buffered lines before polling: with "ok\ntr" buffered, the line is "ok" and "tr"
        // waits for its remainder.
        if (feed != std::string::npos) {
            line = buffer_.substr(0, feed);
            buffer_.erase(0, feed + 1);
            return true;
        }
        // Only the time left is polled, so output arriving in pieces cannot stretch the total
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

std::string DriverProcess::Ask(const std::string& command, int timeoutMs) {
    if (pid_ <= 0) return "<not running>";
    const std::string line = command + "\n";
    if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "<not running>";
    std::string answer;
    if (!ReadLine(answer, timeoutMs)) return "<no answer>";
    return answer;
}

int DriverProcess::Wait(int timeoutMs) {
    const int status = WaitFor(pid_, timeoutMs);
    // Clearing the pid makes running() false and keeps a second Quit, or the destructor, from
    // waiting again.
    pid_ = -1;
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    in_ = out_ = -1;
    return status;
}

int DriverProcess::Quit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const std::string quit = "quit\n";
    if (write(in_, quit.data(), quit.size()) > 0) {
        std::string answer;
        // The answer is read only to give the child time to respond. The timeout applies here and
        // again in Wait, so 5000 can take about 10 seconds.
        ReadLine(answer, timeoutMs);
    }
    return Wait(timeoutMs);
}

std::string DriverProcess::Log() const { return ReadFile(errFile_); }

void ExpectConversation(DriverProcess& app, const std::vector<Exchange>& lines) {
    for (const auto& [command, answer] : lines) EXPECT_EQ(app.Ask(command), answer) << "command: " << command;
}

} // namespace E2E
