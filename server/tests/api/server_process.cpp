/*
 * Runs programs as child processes for the tests and speaks HTTP to the server among them. Start
 * forks the server with a pipe on its stdout, reads the chosen port from the ready line, and
 * leaves the pid and port for the other methods to use. Call needs that port, while stopping goes
 * through Signal, which also reaps the child and clears the pid. RunProgram serves programs that
 * end by themselves and waits for their exit status. In both, stderr is appended to a log file
 * that ReadFile can read back.
 */
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace ServerTest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-server-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

// Reads to the end of the stream without asking for a size, which also suits /proc files. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// Makes the null-terminated array exec expects. The pointers lead into `items`, which must outlive
// the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& item : items) {
        out.push_back(item.data());
    }
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> EnvList(const Env& env) {
    std::vector<std::string> out;
    for (const auto& [name, value] : env) {
        out.push_back(name + "=" + value);
    }
    // Only PATH is carried over from the test's own environment, and a value in `env` takes
    // precedence.
    if (!env.contains("PATH")) {
        const char* path = std::getenv("PATH");
        out.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
    }
    return out;
}

} // namespace

// With `output`, stdout goes to the caller and only stderr to the log; without it both go to the
// log. With `env` the child gets just that environment, otherwise it inherits the test's.
int RunProgram(const std::vector<std::string>& argv, const std::string& logFile, const Env* env, std::string* output) {
    int pipeFds[2] = {-1, -1};
    if (output && pipe(pipeFds) != 0) {
        return -1;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> envItems = env ? EnvList(*env) : std::vector<std::string>{};
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(output ? pipeFds[1] : log, 1);
        dup2(log, 2);
        if (output) {
            close(pipeFds[0]);
        }
        auto argp = Pointers(args);
        if (env) {
            auto envp = Pointers(envItems);
            // execve does not search PATH, so with an environment given argv[0] must be a path;
            // execvp below does search.
            execve(argp[0], argp.data(), envp.data());
        } else {
            execvp(argp[0], argp.data());
        }
        // Reached only when exec failed, so such a program answers 127. _exit skips the exit
        // handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    if (output) {
        // While the parent held a write end open, the loop below would never see the end of the
        // output.
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t n = 0;
        // Drained before waitpid: a child that fills the pipe blocks until someone reads, and
        // would never exit.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            output->append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) {
        return -1;
    }
    // A child ended by a signal has no exit status and answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binds to port 0 so the kernel picks a port, then asks which one it was. Nothing holds the port
// once the socket is closed.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

ServerProcess::~ServerProcess() { Stop(); }

// Stop a running server before calling this again, because pid_ is overwritten. Any port in `env`
// is replaced by 0.
bool ServerProcess::Start(const Env& env, const std::string& logFile) {
    logFile_ = logFile;
    Env full = env;
    full["WORDLACE_SERVER_PORT"] = "0";
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    std::vector<std::string> args = {SERVER_BINARY};
    std::vector<std::string> envItems = EnvList(full);
    pid_ = fork();
    if (pid_ == 0) {
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out[1], 1);
        dup2(log, 2);
        close(out[0]);
        auto argp = Pointers(args);
        auto envp = Pointers(envItems);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    // Without this the read could not return 0 when the child exits early.
    close(out[1]);
    // Read stdout until the ready line; the child keeps writing nothing else.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A blocking read on a silent child would never come back to check the deadline.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            seen.append(buffer, static_cast<std::size_t>(n));
            const std::size_t line = seen.find("listening on ");
            const std::size_t end = seen.find('\n', line);
            if (line != std::string::npos && end != std::string::npos) {
                const std::string address = seen.substr(line + 13, end - line - 13);
                port_ = std::stoi(address.substr(address.rfind(':') + 1));
                close(out[0]);
                return true;
            }
        } else if (n == 0) {
            break; // exited
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    close(out[0]);
    // Also reaps a child that has already exited, and resets pid_ so that Running() is false.
    Kill9();
    return false;
}

void ServerProcess::Signal(int signal) {
    // kill with -1 would signal every process the user may signal, so nothing may be sent without
    // a child. It also makes a second Stop harmless.
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void ServerProcess::Stop() { Signal(SIGTERM); }

void ServerProcess::Kill9() { Signal(SIGKILL); }

std::string ServerProcess::Log() const { return ReadFile(logFile_); }

long ServerProcess::PeakRssKb() const {
    const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
    const std::size_t at = status.find("VmHWM:");
    // The 6 skips "VmHWM:"; stol then passes over the blanks and stops at the unit.
    return at == std::string::npos ? 0 : std::stol(status.substr(at + 6));
}

Answer ServerProcess::Call(const std::string& method, const std::string& path, const std::string& authorization,
                           const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    client.set_tcp_nodelay(true);
    httplib::Headers headers;
    if (!authorization.empty()) {
        headers.emplace("Authorization", authorization);
    }
    // GET and DELETE ignore `body`. A method not listed here sends nothing and ends as status 0,
    // like a failed connection.
    httplib::Result result = method == "GET" ? client.Get(path, headers)
        : method == "PUT"                    ? client.Put(path, headers, body, "application/json")
        : method == "POST"                   ? client.Post(path, headers, body, "application/json")
        : method == "DELETE"                 ? client.Delete(path, headers)
                                             : httplib::Result{nullptr, httplib::Error::Unknown};
    if (!result) {
        return {};
    }
    return {result->status, result->body};
}

} // namespace ServerTest
