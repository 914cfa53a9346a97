/*
 * Gives each test an empty store and the settings that point a server at it. With SQLite that is
 * just a temporary directory; with PostgreSQL, Fresh() asks a cluster shared by the whole program
 * for its URL, creates a new schema there and keeps a URL bound to that schema. The cluster starts
 * on the first such request and is stopped by a Google Test environment after the last test. A
 * missing installation leads to a skip, while a cluster that will not start is a test failure.
 */
#include "test_store.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace ServerTest {

namespace {

// One cluster for the whole test program.
class Cluster {
public:
    // A static local is built on first use, and C++ makes that happen once even if several threads
    // arrive together.
    static Cluster& Shared() {
        static Cluster cluster;
        return cluster;
    }

    // The base connection string, or nothing with *reason set.
    std::optional<std::string> Url(std::string* reason) {
        std::lock_guard lock(mutex_);
        if (!started_) {
            // Set before the attempt, whatever its outcome, so a failed or skipped start is not
            // repeated for each test. Later calls get the same URL or the same reason.
            started_ = true;
            StartOnce();
            if (!url_ && !skipReason_.empty()) {
                std::fprintf(stderr, "%s\n", skipReason_.c_str());
            }
        }
        if (!url_) {
            *reason = skipReason_.empty() ? failure_ : skipReason_;
        }
        return url_;
    }

    // Only meaningful after Url() has been called, since it is the start that fills failure_.
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    void Stop() {
        std::lock_guard lock(mutex_);
        if (url_) {
            // Immediate mode skips the orderly shutdown, which is fine for data about to be
            // deleted. The stop has to come before dir_ is reset, because Run() writes its log
            // there and the server still uses the files.
            Run({bin_ + "/pg_ctl", "-D", dir_->Path() + "/data", "-m", "immediate", "-w", "stop"});
            url_.reset();
        }
        dir_.reset();
    }

private:
    // Needs dir_ to exist. Once asUser_ is set, the command is prefixed with runuser so that it
    // runs as postgres.
    int Run(std::vector<std::string> argv) {
        if (asUser_) {
            argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
        }
        return RunProgram(argv, dir_->Path() + "/setup.log");
    }

    void StartOnce() {
        // Newest first, and a version counts only if both programs are there. If 16 and 14 are
        // installed, 16 is used.
        for (const auto& version : {"17", "16", "15", "14", "13"}) {
            const std::string candidate = std::string("/usr/lib/postgresql/") + version + "/bin";
            if (std::filesystem::exists(candidate + "/initdb") && std::filesystem::exists(candidate + "/pg_ctl")) {
                bin_ = candidate;
                break;
            }
        }
        if (bin_.empty()) {
            skipReason_ = "PostgreSQL server programs (initdb, pg_ctl) are not installed (Debian package postgresql): "
                          "the PostgreSQL run of the server tests is skipped";
            return;
        }
        dir_ = std::make_unique<TempDir>();
        // initdb refuses to run as root; the cluster then belongs to the
        // postgres system user, and so must its directory.
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user) {
                failure_ = "running as root and there is no postgres user to own the test cluster";
                return;
            }
            asUser_ = true;
            // Must come before initdb, which by then runs as postgres and has to create the data
            // directory in here.
            if (chown(dir_->Path().c_str(), user->pw_uid, user->pw_gid) != 0) {
                failure_ = "cannot hand the cluster directory to the postgres user";
                return;
            }
        }
        const std::string data = dir_->Path() + "/data";
        // Trust lets the server connect without a password, so the URL below carries none.
        // Skipping the sync saves time on a cluster that need not survive a crash.
        if (Run({bin_ + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C", "--no-sync"}) != 0) {
            failure_ = "initdb failed; see " + dir_->Path() + "/setup.log";
            return;
        }
        // A port that was free when looked up can be taken before PostgreSQL binds it, so each of
        // the three tries asks for a new one.
        for (int attempt = 0; attempt < 3 && !url_; ++attempt) {
            const int port = FreePort();
            // The -k option puts the Unix socket in the temporary directory, so the default socket
            // directory is not needed. Turning fsync and full_page_writes off trades crash
            // recovery for speed.
            const std::string options = "-p " + std::to_string(port) + " -k " + dir_->Path() +
                " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off -c max_connections=300";
            // With -w, pg_ctl returns 0 only once the server is ready, waiting up to 30 seconds,
            // so url_ is never set for a server still starting.
            if (Run({bin_ + "/pg_ctl", "-D", data, "-l", dir_->Path() + "/server.log", "-o", options, "-w", "-t", "30", "start"}) == 0) {
                url_ = "host=127.0.0.1 port=" + std::to_string(port) + " user=postgres dbname=postgres";
            }
        }
        if (!url_) {
            failure_ = "pg_ctl start failed; see " + dir_->Path() + "/server.log";
        }
    }

    std::mutex mutex_;
    bool started_ = false;
    bool asUser_ = false;
    std::string bin_;
    // A pointer, so that no directory is made until a start is tried, and Stop() can remove it
    // before the program ends.
    std::unique_ptr<TempDir> dir_;
    std::optional<std::string> url_;
    std::string skipReason_;
    std::string failure_;
};

class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Cluster::Shared().Stop(); }
};

// Registered during static initialisation, before the tests run. Google Test owns the object and
// deletes it. In a SQLite run TearDown() finds no URL and stops nothing.
[[maybe_unused]] const auto* const kClusterEnvironment = ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

} // namespace

std::string TestStore::StorageName() {
    const char* storage = std::getenv("WORDLACE_TEST_STORAGE");
    // Only the exact word "postgresql" selects PostgreSQL; unset or anything else means SQLite.
    return storage && std::string(storage) == "postgresql" ? "postgresql" : "sqlite";
}

std::unique_ptr<TestStore> TestStore::Fresh(std::string* skipReason) {
    auto store = std::unique_ptr<TestStore>(new TestStore());
    if (StorageName() == "sqlite") {
        return store;
    }
    std::string reason;
    const auto base = Cluster::Shared().Url(&reason);
    if (!base) {
        // A cluster that is installed but will not start is a failure, not a skip.
        if (Cluster::Shared().Failed()) {
            ADD_FAILURE() << Cluster::Shared().Failure();
        }
        *skipReason = reason;
        return nullptr;
    }
    static std::atomic<int> counter{0};
    // The counter gives each store in this program its own schema, such as t4242_1 and then
    // t4242_2 for process 4242.
    const std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    pqxx::connection connection(*base);
    // A nontransaction commits each statement by itself, so the schema exists for other
    // connections as soon as exec returns.
    pqxx::nontransaction(connection).exec("CREATE SCHEMA " + schema);
    // With search_path set in the URL, table names without a schema land in this test's schema, so
    // the server needs to know nothing about it.
    store->postgresUrl_ = *base + " options='-c search_path=" + schema + "'";
    return store;
}

std::string TestStore::RawContent() const {
    std::string out;
    if (postgresUrl_.empty()) {
        // Reads each file in the data directory, so text in a journal beside the database is found
        // too. The directory must exist, or the iterator throws.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() + "/data")) {
            out += ReadFile(entry.path().string());
        }
        return out;
    }
    pqxx::connection connection(postgresUrl_);
    pqxx::nontransaction t(connection);
    for (const auto& row : t.exec("SELECT uid, refresh_hash FROM accounts")) {
        out += row[0].as<std::string>() + " " + row[1].as<std::string>() + "\n";
    }
    return out;
}

Env TestStore::ServerEnv() const {
    Env env = {
        {"WORDLACE_SERVER_DATA_DIR", dir_.Path() + "/data"},
        // Keep the developer's own settings file out of the test.
        {"XDG_CONFIG_HOME", dir_.Path() + "/config"},
        {"HOME", dir_.Path()},
    };
    if (!postgresUrl_.empty()) {
        env["WORDLACE_SERVER_STORAGE"] = "postgresql";
        env["WORDLACE_SERVER_POSTGRES_URL"] = postgresUrl_;
    }
    return env;
}

} // namespace ServerTest
