// The single-machine backend: SQLite in WAL mode. A commit has reached the
// log when it returns: with synchronous=NORMAL it is then in the system's
// cache, so it survives the server being killed but not a power loss; with
// FULL it is on disk. Writes go through one connection, committed in groups
// (each request in its own savepoint; commit_queue.h), so concurrent writers
// share a commit and its sync; checkpoints run off the writers' path. Reads
// use a pool of read-only connections and never wait for the writer.
#include "storage.h"

#include "commit_queue.h"
#include "connection_pool.h"
#include "log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace OnlineService {

namespace {

// Run whole at each open, so each statement must be harmless on a database that already has its
// tables: IF NOT EXISTS and OR IGNORE leave tables, rows and the running node_seq counter as they
// are. For the same reason, a column added to a CREATE TABLE here does not reach a table that
// exists already.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, seq INTEGER NOT NULL, raw TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY, refresh_hash TEXT NOT NULL UNIQUE, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS transfer_codes (code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS push_registrations (uid TEXT PRIMARY KEY, registration TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS push_subscriptions (uid TEXT NOT NULL, topic TEXT NOT NULL, from_id INTEGER NOT NULL, PRIMARY KEY (uid, topic));
CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, topic TEXT NOT NULL, uid TEXT NOT NULL, payload TEXT NOT NULL, sent INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_by_uid ON notifications (uid, id);
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, name TEXT NOT NULL, day TEXT NOT NULL, time TEXT NOT NULL, parameters TEXT NOT NULL, received INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_day_name ON events (day, name);
CREATE INDEX IF NOT EXISTS events_by_uid ON events (uid);
CREATE TABLE IF NOT EXISTS campaigns (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, title TEXT NOT NULL, text TEXT NOT NULL, link TEXT NOT NULL, picture TEXT NOT NULL, seconds INTEGER NOT NULL, weight INTEGER NOT NULL, impressions INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS board_clears (uid TEXT NOT NULL, stage TEXT NOT NULL, week TEXT NOT NULL, seconds INTEGER NOT NULL, received INTEGER NOT NULL, PRIMARY KEY (uid, stage));
CREATE INDEX IF NOT EXISTS board_clears_by_week ON board_clears (week, uid);
CREATE TABLE IF NOT EXISTS display_names (uid TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS achievements (uid TEXT NOT NULL, id TEXT NOT NULL, steps INTEGER NOT NULL, unlocked INTEGER NOT NULL, PRIMARY KEY (uid, id));
INSERT OR IGNORE INTO meta (name, value) VALUES ('node_seq', '0');
CREATE TABLE IF NOT EXISTS refresh_state (uid TEXT PRIMARY KEY, previous_hash TEXT NOT NULL, previous_until INTEGER NOT NULL, used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS refresh_state_by_previous ON refresh_state (previous_hash);
CREATE TABLE IF NOT EXISTS revocations (uid TEXT PRIMARY KEY, revoked INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS store_products (id TEXT PRIMARY KEY, kind TEXT NOT NULL, price TEXT NOT NULL, currency TEXT NOT NULL, title TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS store_receipts (id TEXT PRIMARY KEY, uid TEXT NOT NULL, product TEXT NOT NULL, request TEXT NOT NULL, payload TEXT NOT NULL, signature TEXT NOT NULL, issued INTEGER NOT NULL, seq INTEGER NOT NULL, UNIQUE (uid, request));
CREATE INDEX IF NOT EXISTS store_receipts_by_uid ON store_receipts (uid, seq);
)sql";

// Log size (in pages) that wakes the checkpoint thread; SQLite's own default.
constexpr int kCheckpointPages = 1000;
// Log size (in pages) at which a commit waits for the checkpoint thread's
// copy and then copies the rest itself, so the log starts over. The log grows
// for as long as that copy takes (its syncs), and a slow or busy disk would
// otherwise let it grow without end.
constexpr int kLogStallPages = 8 * kCheckpointPages;

// One SQLite handle and the statements prepared on it. NOMUTEX turns off SQLite's own locking of
// the handle, so two threads must not use a connection at the same time.
class Connection {
public:
    // The file is created if missing, but not its directory. Read-only connections are opened like
    // the others and then limited by query_only, which makes SQLite refuse statements that change
    // data.
    Connection(const std::string& file, bool readOnly) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the error text and has to
            // be closed; it is null when there was no memory for one. The text is copied first
            // because closing frees it.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + file + ": " + message);
        }
        // In milliseconds: a statement that meets another connection's lock retries for up to five
        // seconds before it fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        if (readOnly) {
            Exec("PRAGMA query_only=1");
        }
    }
    ~Connection() {
        // Statements go before the handle: sqlite3_close refuses to close while one of them is
        // left, and the handle would leak.
        for (auto& [sql, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates this text, so it is copied and then freed; it may be null, and then
            // the handle's last message serves.
            const std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StorageError(message);
        }
    }

    // A statement without parameters or rows (BEGIN, COMMIT, SAVEPOINT...),
    // prepared once like the others.
    void Run(const char* sql) {
        sqlite3_stmt* statement = Prepared(sql);
        const int rc = sqlite3_step(statement);
        // Copied before the reset, another call on the same handle, can change it. A row counts as
        // a failure too, since nothing but SQLITE_DONE passes.
        const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) {
            throw StorageError(message);
        }
    }

    // The cache compares pointers, not text, so `sql` must be a string literal: a buffer refilled
    // with other SQL at the same address would get the old statement back. The statement stays the
    // connection's, and two users of one literal on one connection share its position and
    // bindings.
    sqlite3_stmt* Prepared(const char* sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) {
            return found->second;
        }
        sqlite3_stmt* statement = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept for long. Text after the first
        // statement is ignored here, so a script needs Exec.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            throw StorageError(sqlite3_errmsg(db_));
        }
        // Reached after a successful prepare, so a failed one is not remembered and the next call
        // tries again.
        statements_.emplace(sql, statement);
        return statement;
    }

    // For SQLite calls that need the raw handle, such as sqlite3_changes; the connection still
    // owns it.
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_; // keyed by the literal's address
};

// One use of a cached statement: bind, step, read; reset when done.
class Query {
public:
    // Borrows the cached statement, so the connection must outlive the query, and a second Query
    // on the same literal must wait until this one is gone.
    Query(Connection& connection, const char* sql) : connection_(connection), statement_(connection.Prepared(sql)) {}
    // Without the reset, a half-read SELECT would keep its read open and the next Bind on this
    // statement would be refused. Clearing the bindings keeps one use's values out of the next.
    // The reset's result only repeats an error that Step has already thrown.
    ~Query() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Indexes count from 1, matching ?1. The length is passed, so the text need not end at a NUL,
    // and SQLITE_TRANSIENT makes SQLite copy it, so temporaries such as BelowLow(path) may be
    // bound.
    Query& Bind(int index, const std::string& text) {
        Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // The first column of the first row, if there is a row.
    std::optional<std::string> FirstText() { return Step() ? std::optional(Text(0)) : std::nullopt; }

    Query& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        // Busy, constraint and disk errors all end here as an exception; undoing the work is left
        // to whoever opened the transaction.
        throw StorageError(sqlite3_errmsg(connection_.Handle()));
    }
    // Steps to the end, dropping rows. Stepping a statement that has already ended starts it
    // again, so after a Step that returned false this executes the SQL a second time; that suits
    // statements where a repeat changes nothing, like a DELETE that found no row.
    void Run() {
        while (Step()) {
        }
    }
    // Columns count from 0, unlike Bind's indexes. NULL becomes an empty string. The text is
    // fetched before its length, because fetching may convert the value and change its size in
    // bytes.
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            throw StorageError(sqlite3_errmsg(connection_.Handle()));
        }
    }

    Connection& connection_;
    sqlite3_stmt* statement_;
};

// The storage operations on one connection. It opens no transaction: Read and CommitBatch do that
// around it, so everything one piece of work calls here is kept or undone together. One object
// serves a whole batch of jobs, so it must hold no state that belongs to a single job.
class SqliteTxn : public StoreTxn {
public:
    explicit SqliteTxn(Connection& connection) : c_(connection) {}

    // An empty `under` means the whole tree, and `exact` is then ignored. Otherwise the result is
    // the rows found for `exact` plus those in the range of `under`, by rising seq. Missing paths
    // are skipped, and nothing removes duplicates: a path listed twice, or also inside the range,
    // comes back twice.
    std::vector<StoredNode> LoadNodes(const std::vector<std::string>& exact, const std::string& under) override {
        std::vector<StoredNode> nodes;
        auto collect = [&](Query& query) {
            while (query.Step()) {
                nodes.push_back({query.Text(0), query.Int(1), query.Text(2)});
            }
        };
        if (under.empty()) {
            Query query(c_, "SELECT path, seq, raw FROM nodes ORDER BY seq");
            collect(query);
            return nodes;
        }
        // Point lookups and one range scan on the path index; sorting the few
        // rows here is cheaper than a UNION with ORDER BY in the query.
        for (const auto& path : exact) {
            // Made anew for each path so that its destructor resets the statement; SQLite refuses
            // to bind to one that is still on a row.
            Query query(c_, "SELECT seq, raw FROM nodes WHERE path = ?1");
            query.Bind(1, path);
            if (query.Step()) {
                nodes.push_back({path, query.Int(0), query.Text(1)});
            }
        }
        // The range is half open, low end included and high end not. It is one stretch of the
        // index because TEXT compares byte by byte by default.
        Query query(c_, "SELECT path, seq, raw FROM nodes WHERE path >= ?1 AND path < ?2");
        query.Bind(1, BelowLow(under)).Bind(2, BelowHigh(under));
        collect(query);
        std::sort(nodes.begin(), nodes.end(), [](const StoredNode& a, const StoredNode& b) { return a.seq < b.seq; });
        return nodes;
    }

    // Removes the node and what lies below it; an empty path stands for the whole tree.
    void RemoveNodes(const std::string& path) override {
        if (path.empty()) {
            // The node_seq counter lives in meta and is untouched, so nodes written after this
            // still get higher numbers than the removed ones had.
            Query(c_, "DELETE FROM nodes").Run();
            return;
        }
        Query(c_, "DELETE FROM nodes WHERE path = ?1").Bind(1, path).Run();
        Query(c_, "DELETE FROM nodes WHERE path >= ?1 AND path < ?2").Bind(1, BelowLow(path)).Bind(2, BelowHigh(path)).Run();
    }

    // Overwriting an existing path also gives it the new seq, which moves it in the order
    // LoadNodes returns. ReplaceRaw keeps the old seq.
    void WriteNode(const StoredNode& node) override {
        Query(c_, "INSERT INTO nodes (path, seq, raw) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (path) DO UPDATE SET seq = excluded.seq, raw = excluded.raw")
            .Bind(1, node.path)
            .Bind(2, node.seq)
            .Bind(3, node.raw)
            .Run();
    }

    // An update in place: cheaper than the upsert's attempted insert.
    bool ReplaceRaw(const std::string& path, const std::string& raw) override {
        Query(c_, "UPDATE nodes SET raw = ?2 WHERE path = ?1").Bind(1, path).Bind(2, raw).Run();
        // sqlite3_changes reports on the connection's latest write, so no other write may come
        // between. A matched row counts even if its text stayed the same; false means that the
        // path has no row.
        return sqlite3_changes(c_.Handle()) > 0;
    }

    // length() counts characters in text but bytes in a blob, hence the cast: "é" in UTF-8 counts
    // as 2, not 1. SUM over no rows is NULL, which COALESCE turns into 0. The paths themselves are
    // not counted.
    std::int64_t SubtreeBytes(const std::string& path) override {
        Query query(c_, "SELECT COALESCE(SUM(length(CAST(raw AS BLOB))), 0) FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
        query.Bind(1, path).Bind(2, BelowLow(path)).Bind(3, BelowHigh(path));
        return query.Step() ? query.Int(0) : 0;
    }

    // Pages times page size: 250 pages of 4096 bytes give 1024000. Free pages inside the database
    // count, the separate log file does not.
    std::int64_t SizeBytes() override {
        Query query(c_, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
        return query.Step() ? query.Int(0) : 0;
    }

    // Raises the counter and returns the new value, so a fresh database hands out 1 first. The
    // counter is part of the transaction: if the job is rolled back, its numbers are handed out
    // again.
    std::int64_t NextSeq() override {
        Query query(c_, "UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE name = 'node_seq' RETURNING value");
        if (!query.Step()) {
            // The schema inserts this row at open, so its absence means the database was changed
            // by other means.
            throw StorageError("sequence row missing");
        }
        const std::int64_t seq = query.Int(0);
        // The returned row leaves the UPDATE under way; this steps it to its end.
        query.Run();
        return seq;
    }

    // A plain INSERT on purpose: a uid or refresh hash that is already taken breaks a uniqueness
    // rule and throws, which undoes the whole job.
    void InsertAccount(const std::string& uid, const std::string& refreshHash, std::int64_t created) override {
        Query(c_, "INSERT INTO accounts (uid, refresh_hash, created) VALUES (?1, ?2, ?3)")
            .Bind(1, uid)
            .Bind(2, refreshHash)
            .Bind(3, created)
            .Run();
    }

    // The current hash is tried first, then the one before it while its time lasts. The last field
    // of the match tells them apart: 0 for the current hash, otherwise the second at which the
    // previous one ends. An account that has never rotated has no refresh_state row, so its
    // creation time stands in for the last use.
    std::optional<RefreshMatch> FindRefresh(const std::string& refreshHash, std::int64_t now) override {
        Query current(c_, "SELECT a.uid, COALESCE(s.used, a.created) FROM accounts a LEFT JOIN refresh_state s ON s.uid = a.uid "
                          "WHERE a.refresh_hash = ?1");
        if (current.Bind(1, refreshHash).Step()) {
            return RefreshMatch{current.Text(0), current.Int(1), 0};
        }
        // The end is exclusive: with previous_until 1000, a request at 999 matches and one at 1000
        // does not.
        Query previous(c_, "SELECT uid, used, previous_until FROM refresh_state WHERE previous_hash = ?1 AND previous_until > ?2");
        if (previous.Bind(1, refreshHash).Bind(2, now).Step()) {
            return RefreshMatch{previous.Text(0), previous.Int(1), previous.Int(2)};
        }
        return std::nullopt;
    }

    // There is one previous hash per account, so each rotation drops the older one: after A to B
    // to C, C is current, B works until previousUntil and A matches nothing. The uid must exist,
    // since the second statement writes its row either way.
    void RotateRefresh(const std::string& uid, const std::string& newHash, const std::string& previousHash,
                       std::int64_t previousUntil, std::int64_t now) override {
        Query(c_, "UPDATE accounts SET refresh_hash = ?2 WHERE uid = ?1").Bind(1, uid).Bind(2, newHash).Run();
        Query(c_, "INSERT OR REPLACE INTO refresh_state (uid, previous_hash, previous_until, used) VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, uid)
            .Bind(2, previousHash)
            .Bind(3, previousUntil)
            .Bind(4, now)
            .Run();
    }

    // Returns false and records nothing for an unknown uid. The uid is part of the replacement
    // value because refresh_hash is UNIQUE, and two revoked accounts with the same value would
    // collide.
    bool RevokeAccount(const std::string& uid, std::int64_t now) override {
        // Not a SHA-256 in hex, so no token's hash ever matches it.
        Query(c_, "UPDATE accounts SET refresh_hash = 'revoked:' || uid WHERE uid = ?1").Bind(1, uid).Run();
        // Has to be read before the statements below, which set the count anew.
        if (sqlite3_changes(c_.Handle()) == 0) {
            return false;
        }
        // Otherwise the previous token would still be accepted by FindRefresh until its time ran
        // out.
        Query(c_, "DELETE FROM refresh_state WHERE uid = ?1").Bind(1, uid).Run();
        Query(c_, "INSERT OR REPLACE INTO revocations (uid, revoked) VALUES (?1, ?2)").Bind(1, uid).Bind(2, now).Run();
        return true;
    }

    // The bound is inclusive, so a revocation made in the very second of `since` is not missed; a
    // caller that polls may see the same one twice.
    std::vector<std::pair<std::string, std::int64_t>> RevocationsSince(std::int64_t since) override {
        Query query(c_, "SELECT uid, revoked FROM revocations WHERE revoked >= ?1");
        query.Bind(1, since);
        std::vector<std::pair<std::string, std::int64_t>> out;
        while (query.Step()) {
            out.emplace_back(query.Text(0), query.Int(1));
        }
        return out;
    }

    void InsertTransferCode(const std::string& codeHash, const std::string& uid, std::int64_t expires) override {
        Query(c_, "INSERT INTO transfer_codes (code_hash, uid, expires) VALUES (?1, ?2, ?3)")
            .Bind(1, codeHash)
            .Bind(2, uid)
            .Bind(3, expires)
            .Run();
    }

    // A code works once: the DELETE that finds it also removes it, so a second attempt gets
    // nothing, just as for an unknown code. If the rest of the job fails, the rollback brings the
    // code back.
    std::optional<std::string> TakeTransferCode(const std::string& codeHash, std::int64_t now) override {
        // Clears expired codes of all accounts first, so the lookup below needs no check of the
        // time. A code whose `expires` equals `now` is already gone.
        Query(c_, "DELETE FROM transfer_codes WHERE expires <= ?1").Bind(1, now).Run();
        // One step is enough, since SQLite finishes the deletion before it returns the first row.
        return Query(c_, "DELETE FROM transfer_codes WHERE code_hash = ?1 RETURNING uid").Bind(1, codeHash).FirstText();
    }

    // Pages by key: pass an empty string first, then the last uid received. Unlike an OFFSET,
    // accounts added between calls do not shift the following page.
    std::vector<std::string> AccountsAfter(const std::string& after, int limit) override {
        Query query(c_, "SELECT uid FROM accounts WHERE uid > ?1 ORDER BY uid LIMIT ?2");
        query.Bind(1, after).Bind(2, static_cast<std::int64_t>(limit));
        std::vector<std::string> uids;
        while (query.Step()) {
            uids.push_back(query.Text(0));
        }
        return uids;
    }

    // An account has one registration; a new one replaces it.
    void SetRegistration(const std::string& uid, const std::string& registration, std::int64_t created) override {
        Query(c_, "INSERT OR REPLACE INTO push_registrations (uid, registration, created) VALUES (?1, ?2, ?3)")
            .Bind(1, uid)
            .Bind(2, registration)
            .Bind(3, created)
            .Run();
    }

    // Subscribing again changes nothing: the first from_id stays, so a repeated call does not skip
    // notifications sent in between.
    void Subscribe(const std::string& uid, const std::string& topic, std::int64_t fromId) override {
        Query(c_, "INSERT OR IGNORE INTO push_subscriptions (uid, topic, from_id) VALUES (?1, ?2, ?3)")
            .Bind(1, uid)
            .Bind(2, topic)
            .Bind(3, fromId)
            .Run();
    }

    // AUTOINCREMENT never reuses an id, even after rows are deleted. The `after` position of
    // NotificationsFor and each subscription's from_id depend on ids that only rise.
    std::int64_t InsertNotification(const std::string& topic, const std::string& uid, const std::string& payload, std::int64_t sent) override {
        Query query(c_, "INSERT INTO notifications (topic, uid, payload, sent) VALUES (?1, ?2, ?3, ?4) RETURNING id");
        query.Bind(1, topic).Bind(2, uid).Bind(3, payload).Bind(4, sent);
        if (!query.Step()) {
            throw StorageError("notification id missing");
        }
        const std::int64_t id = query.Int(0);
        query.Run();
        return id;
    }

    std::int64_t LastNotificationId() override {
        Query query(c_, "SELECT COALESCE(MAX(id), 0) FROM notifications");
        return query.Step() ? query.Int(0) : 0;
    }

    // Picks what was sent to this uid and what was sent to its topics after it subscribed. With
    // `after` 5 and from_id 7, a direct notification 6 is returned, a topic notification 7 is not,
    // and 8 is. EXISTS, unlike a join, gives one row even when a notification qualifies both ways.
    std::vector<Notification> NotificationsFor(const std::string& uid, std::int64_t after, int limit) override {
        Query query(c_,
                    "SELECT n.id, n.topic, n.payload, n.sent FROM notifications n WHERE n.id > ?1 AND "
                    "(n.uid = ?2 OR EXISTS (SELECT 1 FROM push_subscriptions s "
                    "WHERE s.uid = ?2 AND s.topic = n.topic AND n.topic <> '' AND n.id > s.from_id)) "
                    "ORDER BY n.id LIMIT ?3");
        query.Bind(1, after).Bind(2, uid).Bind(3, static_cast<std::int64_t>(limit));
        std::vector<Notification> out;
        while (query.Step()) {
            out.push_back({query.Int(0), query.Text(1), query.Text(2), query.Int(3)});
        }
        return out;
    }

    void InsertEvent(const StoredEvent& event, std::int64_t received) override {
        Query query(c_, "INSERT INTO events (uid, name, day, time, parameters, received) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        query.Bind(1, event.uid).Bind(2, event.name).Bind(3, event.day).Bind(4, event.time).Bind(5, event.parameters).Bind(6, received);
        query.Run();
    }

    // Bytes of name, time and parameters, the casts serving as in SubtreeBytes; uid and day are
    // left out. An event with 5, 20 and 75 bytes adds 100.
    std::int64_t EventBytes(const std::string& uid) override {
        Query query(c_, "SELECT COALESCE(SUM(length(CAST(name AS BLOB)) + length(CAST(time AS BLOB)) + "
                        "length(CAST(parameters AS BLOB))), 0) FROM events WHERE uid = ?1");
        query.Bind(1, uid);
        return query.Step() ? query.Int(0) : 0;
    }

    std::vector<EventCount> CountEvents() override {
        Query query(c_, "SELECT day, name, COUNT(*) FROM events GROUP BY day, name ORDER BY day, name");
        std::vector<EventCount> out;
        while (query.Step()) {
            out.push_back({query.Text(0), query.Text(1), query.Int(2)});
        }
        return out;
    }

    // The id and impressions in `campaign` are ignored: the table assigns the one and starts the
    // other at 0.
    std::int64_t InsertCampaign(const Campaign& campaign) override {
        Query query(c_, "INSERT INTO campaigns (kind, title, text, link, picture, seconds, weight) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
        query.Bind(1, campaign.kind).Bind(2, campaign.title).Bind(3, campaign.text).Bind(4, campaign.link);
        query.Bind(5, campaign.picture).Bind(6, campaign.seconds).Bind(7, campaign.weight);
        const std::int64_t id = query.Step() ? query.Int(0) : 0;
        query.Run();
        return id;
    }

    // An empty kind selects all campaigns. The fields are filled by position, so the SELECT's
    // columns must keep the order of the struct.
    std::vector<Campaign> Campaigns(const std::string& kind) override {
        Query query(c_, "SELECT id, kind, title, text, link, picture, seconds, weight, impressions FROM campaigns "
                        "WHERE ?1 = '' OR kind = ?1 ORDER BY id");
        query.Bind(1, kind);
        std::vector<Campaign> out;
        while (query.Step()) {
            out.push_back({query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5),
                           query.Int(6), query.Int(7), query.Int(8)});
        }
        return out;
    }

    bool RemoveCampaign(std::int64_t id) override {
        Query query(c_, "DELETE FROM campaigns WHERE id = ?1 RETURNING id");
        query.Bind(1, id);
        // RETURNING gives a row just when something was deleted, which answers whether the
        // campaign existed.
        const bool removed = query.Step();
        query.Run();
        return removed;
    }

    // The addition happens inside the UPDATE, so no count is read first and written back. An
    // unknown id changes nothing and is not reported.
    void CountImpression(std::int64_t id) override {
        Query(c_, "UPDATE campaigns SET impressions = impressions + 1 WHERE id = ?1").Bind(1, id).Run();
    }

    std::vector<StoreProduct> Products() override {
        Query query(c_, "SELECT id, kind, price, currency, title FROM store_products ORDER BY id");
        std::vector<StoreProduct> out;
        while (query.Step()) {
            out.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4)});
        }
        return out;
    }

    void PutProduct(const StoreProduct& product) override {
        Query(c_, "INSERT OR REPLACE INTO store_products (id, kind, price, currency, title) VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, product.id)
            .Bind(2, product.kind)
            .Bind(3, product.price)
            .Bind(4, product.currency)
            .Bind(5, product.title)
            .Run();
    }

    // Receipts hold the product id as plain text with no foreign key, so those already issued
    // stay.
    bool RemoveProduct(const std::string& id) override {
        Query(c_, "DELETE FROM store_products WHERE id = ?1").Bind(1, id).Run();
        return sqlite3_changes(c_.Handle()) > 0;
    }

    // Ordered by seq, the order of insertion, because several receipts can share the same `issued`
    // time.
    std::vector<StoredReceipt> ReceiptsOf(const std::string& uid) override {
        Query query(c_, "SELECT id, uid, product, request, payload, signature, issued FROM store_receipts WHERE uid = ?1 ORDER BY seq");
        query.Bind(1, uid);
        std::vector<StoredReceipt> out;
        while (query.Step()) {
            out.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5), query.Int(6)});
        }
        return out;
    }

    // seq is the table's highest plus one: 1 for the first receipt, 5 when 4 is the highest. That
    // needs no further lock, as writes run one after another on one connection. A repeated (uid,
    // request) pair breaks the UNIQUE rule and throws, so one request cannot leave two receipts.
    void InsertReceipt(const StoredReceipt& receipt) override {
        Query(c_, "INSERT INTO store_receipts (id, uid, product, request, payload, signature, issued, seq) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, (SELECT COALESCE(MAX(seq), 0) + 1 FROM store_receipts))")
            .Bind(1, receipt.id)
            .Bind(2, receipt.uid)
            .Bind(3, receipt.product)
            .Bind(4, receipt.request)
            .Bind(5, receipt.payload)
            .Bind(6, receipt.signature)
            .Bind(7, receipt.issued)
            .Run();
    }

    // The key is uid and stage without the week, so a user's first clear of a stage counts for
    // good. A later one returns false and leaves the first week and time as they were.
    bool InsertClear(const BoardClear& clear) override {
        Query query(c_, "INSERT INTO board_clears (uid, stage, week, seconds, received) VALUES (?1, ?2, ?3, ?4, ?5) "
                        "ON CONFLICT DO NOTHING RETURNING uid");
        query.Bind(1, clear.uid).Bind(2, clear.stage).Bind(3, clear.week).Bind(4, clear.seconds).Bind(5, clear.received);
        const bool inserted = query.Step();
        query.Run();
        return inserted;
    }

    // More clears rank first, then less total time, then the uid, which keeps ties in a fixed
    // order. Three clears in 200 seconds come before three in 250, and both before two in 50. An
    // empty week counts all weeks.
    std::vector<BoardRow> TopOfBoard(const std::string& week, int limit) override {
        Query query(c_, "SELECT b.uid, COALESCE(n.name, ''), COUNT(*) AS c, SUM(b.seconds) AS s FROM board_clears b "
                        "LEFT JOIN display_names n ON n.uid = b.uid WHERE ?1 = '' OR b.week = ?1 "
                        "GROUP BY b.uid, n.name ORDER BY c DESC, s ASC, b.uid ASC LIMIT ?2");
        query.Bind(1, week).Bind(2, static_cast<std::int64_t>(limit));
        std::vector<BoardRow> out;
        while (query.Step()) {
            out.push_back({query.Text(0), query.Text(1), query.Int(2), query.Int(3)});
        }
        return out;
    }

    // An aggregate without GROUP BY returns a row even when nothing matches, so a user without
    // clears gets zeros and still their display name.
    BoardRow BoardRowOf(const std::string& week, const std::string& uid) override {
        Query query(c_, "SELECT COUNT(*), COALESCE(SUM(seconds), 0), COALESCE((SELECT name FROM display_names WHERE uid = ?1), '') "
                        "FROM board_clears WHERE uid = ?1 AND (?2 = '' OR week = ?2)");
        query.Bind(1, uid).Bind(2, week);
        BoardRow row{uid, "", 0, 0};
        if (query.Step()) {
            row = {uid, query.Text(2), query.Int(0), query.Int(1)};
        }
        query.Run();
        return row;
    }

    // Ranks as TopOfBoard does but without the uid, so equal results share a place. For 3 clears
    // in 250 seconds, users with 4 in 900 and 3 in 200 are ahead, while 3 in 250 and 2 in 50 are
    // not: the answer is 2, which means third place.
    std::int64_t UsersAhead(const std::string& week, const BoardRow& row) override {
        Query query(c_, "SELECT COUNT(*) FROM (SELECT COUNT(*) AS c, SUM(seconds) AS s FROM board_clears "
                        "WHERE ?1 = '' OR week = ?1 GROUP BY uid) WHERE c > ?2 OR (c = ?2 AND s < ?3)");
        query.Bind(1, week).Bind(2, row.cleared).Bind(3, row.seconds);
        const std::int64_t ahead = query.Step() ? query.Int(0) : 0;
        query.Run();
        return ahead;
    }

    std::optional<std::string> DisplayName(const std::string& uid) override {
        return Query(c_, "SELECT name FROM display_names WHERE uid = ?1").Bind(1, uid).FirstText();
    }

    void SetDisplayName(const std::string& uid, const std::string& name) override {
        Query(c_, "INSERT INTO display_names (uid, name) VALUES (?1, ?2) ON CONFLICT (uid) DO UPDATE SET name = excluded.name")
            .Bind(1, uid)
            .Bind(2, name)
            .Run();
    }

    // `change.steps` is added to what is stored, not put in its place: 3 stored and 2 given make
    // 5. Additions to an existing row stop at 1000000000. MAX keeps an unlocked achievement
    // unlocked when a later change says otherwise.
    void AdvanceAchievement(const std::string& uid, const AchievementState& change) override {
        Query query(c_, "INSERT INTO achievements (uid, id, steps, unlocked) VALUES (?1, ?2, ?3, ?4) "
                        "ON CONFLICT (uid, id) DO UPDATE SET steps = MIN(steps + excluded.steps, 1000000000), "
                        "unlocked = MAX(unlocked, excluded.unlocked)");
        query.Bind(1, uid).Bind(2, change.id).Bind(3, change.steps).Bind(4, static_cast<std::int64_t>(change.unlocked));
        query.Run();
    }

    std::vector<AchievementState> Achievements(const std::string& uid) override {
        Query query(c_, "SELECT id, steps, unlocked FROM achievements WHERE uid = ?1 ORDER BY id");
        query.Bind(1, uid);
        std::vector<AchievementState> out;
        while (query.Step()) {
            out.push_back({query.Text(0), query.Int(1), query.Int(2) != 0});
        }
        return out;
    }

    std::optional<std::string> Meta(const std::string& name) override {
        return Query(c_, "SELECT value FROM meta WHERE name = ?1").Bind(1, name).FirstText();
    }

    // The first value stays. A caller that needs the value in force must read it back with Meta.
    void InsertMetaIfAbsent(const std::string& name, const std::string& value) override {
        Query(c_, "INSERT OR IGNORE INTO meta (name, value) VALUES (?1, ?2)").Bind(1, name).Bind(2, value).Run();
    }

private:
    Connection& c_;
};

// Reads run on pooled connections in the caller's thread. Writes go through the commit queue to
// Commit, which first does any checkpoint work that is due and then hands the batch to
// CommitBatch. Each commit reports the log's length to OnCommit, which wakes the checkpoint
// thread, and that thread in turn leaves a catch-up for the next Commit.
class SqliteStore : public Store {
public:
    SqliteStore(const std::string& dataDir, int readers, SqliteSync sync)
        : file_(dataDir + "/wordlace.sqlite"), readers_(readers, [this] { return std::make_unique<Connection>(file_, true); }) {
        std::error_code error;
        std::filesystem::create_directories(dataDir, error);
        if (error) {
            throw StorageError("cannot create data dir " + dataDir + ": " + error.message());
        }
        // Refresh-token hashes and the signing secret live here.
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, error);
        writer_ = std::make_unique<Connection>(file_, false);
        // The mode is stored in the database file, so the other connections find it there without
        // setting it.
        writer_->Exec("PRAGMA journal_mode=WAL");
        // Unlike the journal mode, this holds for one connection, which is why the checkpointer
        // sets its own.
        writer_->Exec(sync == SqliteSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        writer_->Exec(kSchema);
        checkpointer_ = std::make_unique<Connection>(file_, false);
        checkpointer_->Exec("PRAGMA synchronous=NORMAL"); // a checkpoint syncs the log before and the database after
        // Replaces SQLite's own checkpoint on the committing thread.
        sqlite3_wal_hook(writer_->Handle(), &SqliteStore::OnCommit, this);
        // Started last and in the body, because the loop uses the mutex and flags, which are
        // declared after the thread and would not exist yet in the initializer list.
        checkpointThread_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStore() override {
        {
            // The flag is set under the mutex so that the thread cannot check it, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(checkpointMutex_);
            checkpointStopping_ = true;
        }
        checkpointWake_.notify_one();
        // Waits for a copy in progress to finish; the thread uses members that are destroyed right
        // after this.
        checkpointThread_.join();
    }

    std::string_view Name() const override { return "sqlite"; }

    // All statements of `work` see one state of the database, whatever is committed meanwhile: in
    // WAL mode the transaction keeps the snapshot that its first read takes.
    void Read(const TxnWork& work) override {
        auto connection = readers_.Take();
        try {
            connection->Run("BEGIN");
            SqliteTxn txn(*connection);
            work(txn);
            connection->Run("COMMIT");
        } catch (...) {
            try {
                // A transaction left open would make the BEGIN of the connection's next user fail.
                connection->Run("ROLLBACK");
            } catch (const StorageError&) {
                connection.MarkBroken(); // cannot tell what state it is in
            }
            throw;
        }
    }

    // The first argument is not needed here, since all writes share one connection anyway. The job
    // lives on this stack and is read right after Submit, so Submit must not return before the
    // batch is finished. The error is the work's own exception, or a StorageError if the batch as
    // a whole failed.
    void Write(const std::vector<std::string>&, const TxnWork& work) override {
        CommitQueue::Job job;
        job.work = &work;
        commits_.Submit(job);
        if (job.error) {
            std::rethrow_exception(job.error);
        }
    }

private:
    using Job = CommitQueue::Job;

    void Commit(CommitQueue::Batch batch) {
        // 8 times 1000, so 8000 pages. The count is from the last commit and changes with the next
        // one; if a reader kept the log from starting over, the following batch takes this branch
        // again.
        if (logPages_.load(std::memory_order_relaxed) >= kLogStallPages) {
            CatchUpAfterCopy();
        } else if (checkpointCatchUp_.exchange(false)) {
            // Runs before the batch, because the log starts over when a write begins with
            // everything copied. The exchange above claims the request, so it is served once.
            Checkpoint(*writer_);
        }
        CommitBatch(batch);
    }

    // The writers' stall: the checkpoint thread's copy ends, then this
    // thread copies what was logged meanwhile; the thread cannot start
    // another copy alongside, which would leave this one nothing to do.
    void CatchUpAfterCopy() {
        // Held through the checkpoint below, which is what keeps CheckpointLoop from starting a
        // copy. It must be released before CommitBatch: the COMMIT there calls OnCommit, which
        // locks the same mutex.
        std::unique_lock lock(checkpointMutex_);
        checkpointIdle_.wait(lock, [&] { return !checkpointCopying_; });
        checkpointCatchUp_ = false;
        Checkpoint(*writer_);
    }

    // One transaction for the batch, one savepoint per job. If the second of three jobs throws,
    // its changes alone are undone and the other two are committed. If the transaction itself
    // fails, nothing is kept and each job ends with an error.
    void CommitBatch(CommitQueue::Batch batch) {
        SqliteTxn txn(*writer_);
        try {
            // Takes the write lock at once. A plain BEGIN would take it at the first write, where
            // SQLite can fail without waiting if the snapshot read before has become old.
            writer_->Run("BEGIN IMMEDIATE");
            for (Job* job : batch) {
                // The name can be reused because each savepoint is released before the next
                // begins.
                writer_->Run("SAVEPOINT job");
                try {
                    (*job->work)(txn);
                    // Merges the job into the open transaction; it is not durable until the
                    // COMMIT.
                    writer_->Run("RELEASE job");
                } catch (...) {
                    job->error = std::current_exception();
                    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE
                    // is needed as well. If either fails, the outer handler refuses the whole
                    // batch.
                    writer_->Run("ROLLBACK TO job");
                    writer_->Run("RELEASE job");
                }
            }
            writer_->Run("COMMIT");
        } catch (const std::exception& e) {
            LogError("sqlite write failed, {} request(s) refused: {}", batch.size(), e.what());
            try {
                // Fails when BEGIN did not succeed, or when SQLite has already rolled back by
                // itself, as it may on a full disk.
                writer_->Run("ROLLBACK");
            } catch (const StorageError&) {
                // nothing was open
            }
            for (Job* job : batch) {
                // Jobs that failed by themselves keep their own exception. The others are told of
                // the failure even if their work ran through, because their changes are gone.
                if (!job->error) {
                    job->error = std::make_exception_ptr(StorageError(e.what()));
                }
            }
        }
    }

    // Checkpoints in two steps. The checkpoint thread copies the log into the
    // database while commits go on (with the syncs, the slow part). The log
    // can only start over once all of it is copied, which that never reaches
    // while commits keep coming; so the next commit first copies the few
    // frames added meanwhile (a short stall: two small syncs), and then
    // restarts the log.
    static int OnCommit(void* self, sqlite3*, const char*, int pages) {
        auto* store = static_cast<SqliteStore*>(self);
        // Called by SQLite on the committing thread after each commit in WAL mode. Relaxed order
        // is enough for a lone number; the flags have the mutex.
        store->logPages_.store(pages, std::memory_order_relaxed);
        if (pages >= kCheckpointPages) {
            {
                std::lock_guard lock(store->checkpointMutex_);
                store->checkpointDue_ = true;
            }
            store->checkpointWake_.notify_one();
        }
        // Another code would make the COMMIT report an error although the data is committed, and
        // CommitBatch would refuse requests that took effect.
        return SQLITE_OK;
    }

    // Holds the mutex except during the copy itself, so that OnCommit, and with it the commits,
    // need not wait for the slow part.
    void CheckpointLoop() {
        std::unique_lock lock(checkpointMutex_);
        while (true) {
            checkpointWake_.wait(lock, [&] { return checkpointStopping_ || checkpointDue_; });
            // Checked before the due flag, so a requested checkpoint is skipped at shutdown; what
            // it would have copied stays in the log.
            if (checkpointStopping_) {
                return;
            }
            checkpointCopying_ = true;
            lock.unlock();
            Checkpoint(*checkpointer_);
            SyncLog();
            lock.lock();
            checkpointCopying_ = false;
            checkpointDue_ = false; // commits during the copy asked for what the catch-up does
            // Set after the copy has ended, so the next Commit has only the pages added meanwhile
            // to copy.
            checkpointCatchUp_ = true;
            checkpointIdle_.notify_all();
        }
    }

    // What was logged during the copy goes to disk here, off the writers'
    // path, so that the catch-up has little left to sync.
    void SyncLog() const {
        // SQLite names the log after the database with "-wal" added. Its POSIX locks are on the
        // database and the -shm file; opening and closing one of those here would drop the
        // process's locks on it. A failure is ignored, as the checkpoint syncs the log itself.
        const int fd = ::open((file_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }

    static void Checkpoint(Connection& connection) {
        // Passive: waits for no reader or writer; frames a reader still needs
        // are left for a later round.
        const int rc = sqlite3_wal_checkpoint_v2(connection.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // Busy means that another checkpoint is running, and a later commit asks again. Other
        // errors are logged, not thrown: the commits are still in the log, so no request has to
        // fail for this.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            LogError("sqlite checkpoint failed: {}", sqlite3_errmsg(connection.Handle()));
        }
    }

    // Declared before readers_, whose factory uses it.
    std::string file_;
    ConnectionPool<Connection> readers_;
    // Used by the constructor and then by the commit queue's batches, which must come one at a
    // time, as the connection has no lock.
    std::unique_ptr<Connection> writer_;

    // Declared after writer_, so it is destroyed first and its callback cannot outlive the
    // connection it writes to.
    CommitQueue commits_{[this](CommitQueue::Batch batch) { Commit(batch); }};

    // A connection of its own, so that its copy can run while writer_ commits.
    std::unique_ptr<Connection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    std::condition_variable checkpointIdle_; // a copy ended
    // This flag and the next two are guarded by checkpointMutex_.
    bool checkpointDue_ = false;
    bool checkpointCopying_ = false;
    bool checkpointStopping_ = false;
    // Atomic because Commit tests and clears it without the mutex, sparing most batches the lock.
    std::atomic<bool> checkpointCatchUp_{false};
    std::atomic<int> logPages_{0}; // the log's length after the last commit
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& dataDir, int readers, SqliteSync sync) {
    // Memory statistics put one process-wide mutex around every allocation,
    // which all request threads then queue on. Only possible before the
    // library's first use, hence here.
    static std::once_flag configured;
    // Once per process, since SQLite refuses this setting after it has been initialized and a
    // second store would come too late.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return std::make_unique<SqliteStore>(dataDir, readers, sync);
}

} // namespace OnlineService
