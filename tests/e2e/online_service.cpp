/*
 * Runs the server binary as a child process for the tests and reaches it in two ways: through the
 * admin tool, run as a second child, and through direct HTTP requests. Start reads the port from
 * the server's first line of output, and Url, Admin and Operator all build on that port, so they
 * are of use only after a successful Start. The operator key and the data directory are made once
 * per object and handed to both children. Stop leaves the directory in place, so a later Start
 * finds the same data; the destructor removes it.
 */
#include "e2e/online_service.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "e2e/driver_process.h"
#include "platform/http_client.h"

namespace E2E {

namespace {

std::string MakeTempDir() {
    // mkdtemp replaces the X's inside this same string, so on success pattern holds the real
    // directory name. On failure the result is empty, which the destructor checks before it
    // removes anything.
    std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-online-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string RandomKey() {
    std::random_device device;
    std::string key;
    for (int i = 0; i < 32; ++i) key += "abcdefghijklmnopqrstuvwxyz0123456789"[device() % 36];
    return key;
}

// fork + exec with the given environment changes, stdout (and stderr) into `out`.
// Everything the child needs is built before the fork (see ChildEnvironment).
// Unused where the service is not built (-DWORDLACE_SERVER=OFF).
[[maybe_unused]] pid_t Spawn(const std::string& binary, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, int& out, bool stderrToo) {
    std::vector<EnvChange> changes(env.begin(), env.end());
    std::vector<std::string> environment = ChildEnvironment(changes);
    std::vector<char*> envp = EnvironmentPointers(environment);
    // execve wants writable char pointers, so the arguments are copied first. argv then points
    // into these strings, which must not be resized or destroyed before the exec.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        if (stderrToo) dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(binary.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers the
        // child inherited from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // The parent must drop its own write end, or reads on the pipe would never see end of file
    // after the child exits.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }
    out = pipeFds[0];
    return pid;
}

} // namespace

OnlineService::OnlineService(std::vector<std::pair<std::string, std::string>> env)
    : env_(std::move(env)), dataDir_(MakeTempDir()), key_(RandomKey()) {}

OnlineService::~OnlineService() {
    // The server is stopped and reaped first, so it is not writing into the directory while that
    // is being deleted.
    Stop();
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

bool OnlineService::Start() {
#ifdef WORDLACE_SERVER_BINARY
    if (running()) return true;
    std::vector<std::pair<std::string, std::string>> env = {
        {"WORDLACE_SERVER_PORT", "0"},
        {"WORDLACE_SERVER_ADDRESS", "127.0.0.1"},
        {"WORDLACE_SERVER_DATA_DIR", dataDir_},
        {"WORDLACE_SERVER_OPERATOR_KEY", key_},
        {"WORDLACE_SERVER_STORAGE", "sqlite"},
        {"WORDLACE_SERVER_SENSITIVE_DIR", WORDLACE_SENSITIVE_DIR},
        {"XDG_CONFIG_HOME", dataDir_},
    };
    env.insert(env.end(), env_.begin(), env_.end());
    int out = -1;
    // stderr stays out of the pipe, so a message there cannot come before the line with the port.
    pid_ = Spawn(WORDLACE_SERVER_BINARY, {}, env, out, false);
    if (pid_ < 0) return false;
    // The first line on stdout is "listening on 127.0.0.1:PORT".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Polling in slices of 200 ms keeps the 15 s deadline in force while the server is silent. The
    // line may arrive in pieces, so they are appended until a newline is seen; end of file, as
    // when the server dies early, ends the loop at once.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out, POLLIN, 0};
        if (poll(&fd, 1, 200) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out);
    // For "listening on HOST:4567" the last colon is the one before the port, and atoi below stops
    // at the newline and gives 4567.
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        Stop();
        return false;
    }
    port_ = std::atoi(line.c_str() + colon + 1);
    return port_ > 0;
#else
    return false;
#endif
}

// Blocks until the server has exited, with no time limit. Setting pid_ to -1 makes a second call
// do nothing and lets Start launch a new process; port_ keeps its old value until then.
void OnlineService::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string OnlineService::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

OnlineService::Result OnlineService::Admin(const std::vector<std::string>& args) const {
    Result result;
#ifdef WORDLACE_ADMIN_BINARY
    std::vector<std::string> all = {"--server", "127.0.0.1:" + std::to_string(port_)};
    all.insert(all.end(), args.begin(), args.end());
    int out = -1;
    const pid_t pid = Spawn(WORDLACE_ADMIN_BINARY, all,
                            {{"WORDLACE_SERVER_OPERATOR_KEY", key_}, {"XDG_CONFIG_HOME", dataDir_}},
                            out, true);
    if (pid < 0) return result;
    char buffer[4096];
    // The output is read to its end before waitpid. The other way round, a tool that filled the
    // pipe would block on its write while this process waited for it to exit.
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    // Here status is the tool's exit code: 127 when it could not be executed, -1 when a signal
    // ended it. Operator puts the HTTP status in the same field.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    (void)args;
#endif
    return result;
}

OnlineService::Result OnlineService::Operator(const std::string& method, const std::string& path,
                                              const std::string& body) const {
    Platform::HttpRequest request;
    request.method = method;
    // Url ends in a slash, so path is given without a leading one, as in "users/ID.json".
    request.url = Url() + path;
    request.headers = {{"Authorization", "Operator " + key_}, {"Content-Type", "application/json"}};
    request.body = body;
    request.timeoutSeconds = 10;
    const Platform::HttpResponse response = Platform::SendHttp(request);
    return {static_cast<int>(response.status), response.body};
}

} // namespace E2E
