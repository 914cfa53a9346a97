#include "platform/kv_store.h"

#include "platform/logger.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Platform {
namespace {

constexpr const char* kMemoryPath = ":memory:";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    void Finalize() {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
};

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    std::string path;
    bool openedByUse = false; // in memory because a getter/setter came before Open
    bool warnedBeforeOpen = false;
    int transactionDepth = 0;
    Statement get, set, has, del, delAll;

    void FinalizeAll() {
        for (Statement* s : {&get, &set, &has, &del, &delAll}) s->Finalize();
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A single-row text result, or "" when the statement fails.
std::string QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(stmt, 0)) result = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return result;
}

enum class OpenResult { Ok, Damaged, Unavailable };

// Opens path as our store. Damaged: the file is not a database, fails its
// page checks or holds another shape of table. Unavailable: anything else
// (permissions, a lock held elsewhere), which must not cost the file.
OpenResult OpenOurs(const std::string& path, sqlite3*& out, std::string& reason) {
    out = nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        reason = ErrorText(db);
        sqlite3_close(db);
        return OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 2000);
    const bool memory = path == kMemoryPath;
    auto fail = [&](OpenResult result, std::string why) {
        reason = std::move(why);
        sqlite3_close(db);
        return result;
    };
    auto failFromCode = [&]() {
        const int code = sqlite3_errcode(db);
        const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        return fail(damaged ? OpenResult::Damaged : OpenResult::Unavailable, ErrorText(db));
    };
    // One game process owns the store: the exclusive lock spares every read
    // its file-lock calls and keeps a second instance from writing the same
    // profile underneath (it gets "database is locked" and runs in memory).
    if (!memory && !Exec(db, "PRAGMA locking_mode=EXCLUSIVE")) return failFromCode();
    // A garbage file is only noticed at the first read of its header, so run
    // the page checks before trusting it.
    const std::string check = QueryText(db, "PRAGMA quick_check");
    if (check.empty()) return failFromCode();
    if (check != "ok") return fail(OpenResult::Damaged, check);
    // A write-protected file opens for reading only; every later write would fail.
    if (!memory && sqlite3_db_readonly(db, "main") == 1) return fail(OpenResult::Unavailable, "the store is read-only");
    // A store of the same name but another shape is not ours; look before
    // anything is written to it.
    const std::string columns = QueryText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('prefs')");
    if (!columns.empty() && columns != "key,value")
        return fail(OpenResult::Damaged, "its prefs table is not a key-value table");
    if (!memory && QueryText(db, "PRAGMA journal_mode=WAL") != "wal") return failFromCode();
    // Each commit reaches the WAL file before the setter returns (a process
    // kill keeps it); NORMAL skips the per-commit fsync, Flush makes it durable.
    if (!Exec(db, "PRAGMA synchronous=NORMAL") ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"))
        return failFromCode();
    out = db;
    return OpenResult::Ok;
}

// Renames path (and its journal files) to "<path>.damaged-<time>".
void MoveAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".damaged-" + stamp;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(aside, error); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, error);
    if (error) {
        Debug::LogErrorf("Prefs: cannot move damaged store {} aside: {}", path, error.message());
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored)) std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
}

bool Prepare(Store& s) {
    struct {
        Statement* target;
        const char* sql;
    } const statements[] = {
        {&s.get, "SELECT value FROM prefs WHERE key = ?1"},
        {&s.set, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&s.has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&s.del, "DELETE FROM prefs WHERE key = ?1"},
        {&s.delAll, "DELETE FROM prefs"},
    };
    for (const auto& entry : statements) {
        if (sqlite3_prepare_v3(s.db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, &entry.target->stmt, nullptr) != SQLITE_OK) {
            Debug::LogErrorf("Prefs: cannot prepare statements: {}", ErrorText(s.db));
            return false;
        }
    }
    return true;
}

void CloseLocked(Store& s) {
    s.transactionDepth = 0;
    s.FinalizeAll();
    if (s.db) {
        if (s.path != kMemoryPath) sqlite3_exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(s.db);
    }
    s.db = nullptr;
    s.path.clear();
    s.openedByUse = false;
}

bool AttachLocked(Store& s, sqlite3* db, const std::string& path) {
    s.db = db;
    s.path = path;
    if (Prepare(s)) return true;
    CloseLocked(s);
    return false;
}

// The store every getter and setter uses; opens one in memory (once, with an
// error) when the game reads or writes before Open.
Store* Ready() {
    Store& s = TheStore();
    if (s.db) return &s;
    if (!s.warnedBeforeOpen) {
        s.warnedBeforeOpen = true;
        Debug::LogError("Prefs used before Open: values are kept in memory only until the store is opened");
    }
    std::string reason;
    sqlite3* db = nullptr;
    if (OpenOurs(kMemoryPath, db, reason) != OpenResult::Ok || !AttachLocked(s, db, kMemoryPath)) return nullptr;
    s.openedByUse = true;
    return &s;
}

// Runs a prepared statement to completion (or its first row); resets it after.
struct Step {
    sqlite3_stmt* stmt;
    Step(sqlite3_stmt* statement, const std::string& key) : stmt(statement) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
    int Run() { return sqlite3_step(stmt); }
    ~Step() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void LogFailure(const Store& s, const char* what, const std::string& key) {
    Debug::LogErrorf("Prefs: {} of key {} failed: {}", what, key, ErrorText(s.db));
}

template <typename Bind>
void Write(const std::string& key, Bind bindValue) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Store* store = Ready();
    if (!store) return;
    Step step(store->set.stmt, key);
    bindValue(store->set.stmt);
    if (step.Run() != SQLITE_DONE) LogFailure(*store, "write", key);
}

// Reads key's value of the given SQLite type into read; false when absent
// or of another type.
template <typename Read>
bool ReadValue(const std::string& key, int type, Read read) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Store* store = Ready();
    if (!store) return false;
    Step step(store->get.stmt, key);
    const int rc = step.Run();
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(store->get.stmt, 0) != type) return false;
        read(store->get.stmt);
        return true;
    }
    if (rc != SQLITE_DONE) LogFailure(*store, "read", key);
    return false;
}

void RunKeyed(Statement Store::*which, const std::string& key, const char* what) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Store* store = Ready();
    if (!store) return;
    Step step((store->*which).stmt, key);
    if (step.Run() != SQLITE_DONE) LogFailure(*store, what, key);
}

} // namespace

bool Prefs::Open(const std::string& path) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
    if (path != kMemoryPath) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, error);
    }
    std::string reason;
    sqlite3* db = nullptr;
    OpenResult result = OpenOurs(path, db, reason);
    if (result == OpenResult::Damaged && path != kMemoryPath) {
        Debug::LogErrorf("Prefs: store {} is damaged ({}); moved aside, starting a fresh store", path, reason);
        MoveAside(path);
        result = OpenOurs(path, db, reason);
    }
    if (result == OpenResult::Ok) return AttachLocked(s, db, path);
    Debug::LogErrorf("Prefs: cannot open store {} ({}); keeping values in memory", path, reason);
    if (OpenOurs(kMemoryPath, db, reason) == OpenResult::Ok) AttachLocked(s, db, kMemoryPath);
    return false;
}

void Prefs::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
}

bool Prefs::IsOpen() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr && !s.openedByUse;
}

bool Prefs::IsPersistent() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr && s.path != kMemoryPath;
}

std::string Prefs::Path() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.path;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    int value = defaultValue;
    ReadValue(key, SQLITE_INTEGER, [&](sqlite3_stmt* stmt) { value = sqlite3_column_int(stmt, 0); });
    return value;
}

void Prefs::SetInt(const std::string& key, int value) {
    Write(key, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, value); });
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value = defaultValue;
    ReadValue(key, SQLITE_TEXT, [&](sqlite3_stmt* stmt) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    });
    return value;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Write(key, [&value](sqlite3_stmt* stmt) {
        sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool Prefs::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Store* store = Ready();
    if (!store) return false;
    Step step(store->has.stmt, key);
    return step.Run() == SQLITE_ROW;
}

void Prefs::DeleteKey(const std::string& key) { RunKeyed(&Store::del, key, "delete"); }

void Prefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Store* store = Ready();
    if (!store) return;
    const int rc = sqlite3_step(store->delAll.stmt);
    sqlite3_reset(store->delAll.stmt);
    if (rc != SQLITE_DONE) Debug::LogErrorf("Prefs: delete all failed: {}", ErrorText(store->db));
}

Prefs::Transaction::Transaction() {
    Store& s = TheStore();
    s.mutex.lock();
    Store* store = Ready();
    if (!store || s.transactionDepth++ > 0) return;
    if (!Exec(store->db, "BEGIN IMMEDIATE")) Debug::LogErrorf("Prefs: cannot begin a transaction: {}", ErrorText(store->db));
}

Prefs::Transaction::~Transaction() {
    Store& s = TheStore();
    if (s.transactionDepth > 0 && --s.transactionDepth == 0 && s.db && !sqlite3_get_autocommit(s.db)) {
        if (!Exec(s.db, "COMMIT")) {
            Debug::LogErrorf("Prefs: commit failed, the grouped writes are undone: {}", ErrorText(s.db));
            Exec(s.db, "ROLLBACK");
        }
    }
    s.mutex.unlock();
}

void Prefs::Flush() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (!s.db || s.path == kMemoryPath || s.transactionDepth > 0) return;
    // FULL for the checkpoint so the main file is synced as well as the WAL.
    Exec(s.db, "PRAGMA synchronous=FULL");
    int logFrames = 0, checkpointed = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    Exec(s.db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) Debug::LogErrorf("Prefs: flush of {} failed: {}", s.path, ErrorText(s.db));
}

} // namespace Platform
