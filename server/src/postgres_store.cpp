// The backend for operators who outgrow one machine: any number of server
// processes on one PostgreSQL. Writers of one user's subtree take turns
// through transaction-scoped advisory locks (shared on the levels above,
// exclusive on the level written), so the tree rules hold across processes.
#include "storage.h"

#include "connection_pool.h"
#include "log.h"

#include <pqxx/pqxx>

#include <array>
#include <map>
#include <optional>

namespace OnlineService {

namespace {

// Runs at each start, so every statement has to be harmless when its object exists. For the same
// reason, editing a column here does not change a table that is already there. The "C" collation
// compares by bytes whatever the database's locale; the subtree ranges over nodes.path and the
// paging over accounts.uid rely on that order.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS nodes (path TEXT COLLATE "C" PRIMARY KEY, seq BIGINT NOT NULL, raw TEXT NOT NULL);
CREATE SEQUENCE IF NOT EXISTS node_seq;
CREATE TABLE IF NOT EXISTS accounts (uid TEXT COLLATE "C" PRIMARY KEY, refresh_hash TEXT NOT NULL UNIQUE, created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS transfer_codes (code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS push_registrations (uid TEXT PRIMARY KEY, registration TEXT NOT NULL, created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS push_subscriptions (uid TEXT NOT NULL, topic TEXT NOT NULL, from_id BIGINT NOT NULL, PRIMARY KEY (uid, topic));
CREATE TABLE IF NOT EXISTS notifications (id BIGSERIAL PRIMARY KEY, topic TEXT NOT NULL, uid TEXT NOT NULL, payload TEXT NOT NULL, sent BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_by_uid ON notifications (uid, id);
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events (id BIGSERIAL PRIMARY KEY, uid TEXT NOT NULL, name TEXT COLLATE "C" NOT NULL, day TEXT COLLATE "C" NOT NULL, time TEXT NOT NULL, parameters TEXT NOT NULL, received BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_day_name ON events (day, name);
CREATE INDEX IF NOT EXISTS events_by_uid ON events (uid);
CREATE TABLE IF NOT EXISTS refresh_state (uid TEXT COLLATE "C" PRIMARY KEY, previous_hash TEXT NOT NULL, previous_until BIGINT NOT NULL, used BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS refresh_state_by_previous ON refresh_state (previous_hash);
CREATE TABLE IF NOT EXISTS revocations (uid TEXT COLLATE "C" PRIMARY KEY, revoked BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS store_products (id TEXT COLLATE "C" PRIMARY KEY, kind TEXT NOT NULL, price TEXT NOT NULL, currency TEXT NOT NULL, title TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS store_receipts (id TEXT PRIMARY KEY, uid TEXT NOT NULL, product TEXT NOT NULL, request TEXT NOT NULL, payload TEXT NOT NULL, signature TEXT NOT NULL, issued BIGINT NOT NULL, seq BIGSERIAL, UNIQUE (uid, request));
CREATE INDEX IF NOT EXISTS store_receipts_by_uid ON store_receipts (uid, seq);
CREATE TABLE IF NOT EXISTS campaigns (id BIGSERIAL PRIMARY KEY, kind TEXT NOT NULL, title TEXT NOT NULL, text TEXT NOT NULL, link TEXT NOT NULL, picture TEXT NOT NULL, seconds BIGINT NOT NULL, weight BIGINT NOT NULL, impressions BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS board_clears (uid TEXT COLLATE "C" NOT NULL, stage TEXT NOT NULL, week TEXT COLLATE "C" NOT NULL, seconds BIGINT NOT NULL, received BIGINT NOT NULL, PRIMARY KEY (uid, stage));
CREATE INDEX IF NOT EXISTS board_clears_by_week ON board_clears (week, uid);
CREATE TABLE IF NOT EXISTS display_names (uid TEXT COLLATE "C" PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS achievements (uid TEXT COLLATE "C" NOT NULL, id TEXT COLLATE "C" NOT NULL, steps BIGINT NOT NULL, unlocked BOOLEAN NOT NULL, PRIMARY KEY (uid, id));
)sql";

// Any fixed number; it only keeps two processes from creating tables at once.
constexpr std::int64_t kSchemaLock = 0x776c736368656d61;

// Prepared by name on each connection in Open(); PgTxn and ReplaceDocument run them by these
// names. Parameters are bound by position and results are read by column number, so a change to
// the order in a statement must be matched in the method that uses it. Subtrees are selected as a
// range of paths rather than by pattern, which lets the primary key's index serve them and keeps
// special characters in a path from acting as wildcards.
const std::map<std::string, std::string> kStatements = {
    {"load_all", "SELECT path, seq, raw FROM nodes ORDER BY seq"},
    {"load", "SELECT path, seq, raw FROM nodes WHERE path = ANY($1::text[]) "
             "UNION ALL SELECT path, seq, raw FROM nodes WHERE path >= $2 AND path < $3 ORDER BY 2"},
    {"remove_all", "DELETE FROM nodes"},
    {"remove", "DELETE FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3)"},
    {"write", "INSERT INTO nodes (path, seq, raw) VALUES ($1, $2, $3) "
              "ON CONFLICT (path) DO UPDATE SET seq = EXCLUDED.seq, raw = EXCLUDED.raw"},
    {"replace_raw", "UPDATE nodes SET raw = $2 WHERE path = $1"},
    {"next_seq", "SELECT nextval('node_seq')"},
    {"subtree_bytes", "SELECT COALESCE(SUM(octet_length(raw)), 0) FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3)"},
    {"size_bytes", "SELECT pg_database_size(current_database())"},
    // A whole document replaced in one round trip: its locks and the update
    // in one statement, outside an explicit transaction.
    {"replace_document", "WITH locks AS MATERIALIZED (SELECT pg_advisory_xact_lock_shared($3), "
                         "pg_advisory_xact_lock_shared($4), pg_advisory_xact_lock($5)) "
                         "UPDATE nodes SET raw = $2 FROM locks WHERE path = $1"},
    {"insert_account", "INSERT INTO accounts (uid, refresh_hash, created) VALUES ($1, $2, $3)"},
    {"refresh_current", "SELECT a.uid, COALESCE(s.used, a.created) FROM accounts a LEFT JOIN refresh_state s ON s.uid = a.uid "
                        "WHERE a.refresh_hash = $1"},
    {"refresh_previous", "SELECT uid, used, previous_until FROM refresh_state WHERE previous_hash = $1 AND previous_until > $2"},
    {"rotate_refresh", "WITH a AS (UPDATE accounts SET refresh_hash = $2 WHERE uid = $1) "
                       "INSERT INTO refresh_state (uid, previous_hash, previous_until, used) VALUES ($1, $3, $4, $5) "
                       "ON CONFLICT (uid) DO UPDATE SET previous_hash = EXCLUDED.previous_hash, "
                       "previous_until = EXCLUDED.previous_until, used = EXCLUDED.used"},
    // Not a SHA-256 in hex, so no token's hash ever matches it.
    {"revoke_account", "UPDATE accounts SET refresh_hash = 'revoked:' || uid WHERE uid = $1"},
    {"revoke_forget", "DELETE FROM refresh_state WHERE uid = $1"},
    {"revoke_note", "INSERT INTO revocations (uid, revoked) VALUES ($1, $2) ON CONFLICT (uid) DO UPDATE SET revoked = EXCLUDED.revoked"},
    {"revocations_since", "SELECT uid, revoked FROM revocations WHERE revoked >= $1"},
    {"insert_transfer", "INSERT INTO transfer_codes (code_hash, uid, expires) VALUES ($1, $2, $3)"},
    {"drop_expired_transfers", "DELETE FROM transfer_codes WHERE expires <= $1"},
    {"take_transfer", "DELETE FROM transfer_codes WHERE code_hash = $1 RETURNING uid"},
    {"accounts_after", "SELECT uid FROM accounts WHERE uid > $1 ORDER BY uid LIMIT $2"},
    {"set_registration", "INSERT INTO push_registrations (uid, registration, created) VALUES ($1, $2, $3) "
                         "ON CONFLICT (uid) DO UPDATE SET registration = EXCLUDED.registration, created = EXCLUDED.created"},
    {"subscribe", "INSERT INTO push_subscriptions (uid, topic, from_id) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"insert_notification", "INSERT INTO notifications (topic, uid, payload, sent) VALUES ($1, $2, $3, $4) RETURNING id"},
    {"last_notification", "SELECT COALESCE(MAX(id), 0) FROM notifications"},
    {"insert_event", "INSERT INTO events (uid, name, day, time, parameters, received) VALUES ($1, $2, $3, $4, $5, $6)"},
    {"event_bytes", "SELECT COALESCE(SUM(octet_length(name) + octet_length(time) + octet_length(parameters)), 0) "
                    "FROM events WHERE uid = $1"},
    {"count_events", "SELECT day, name, COUNT(*) FROM events GROUP BY day, name ORDER BY day, name"},
    {"notifications_for", "SELECT n.id, n.topic, n.payload, n.sent FROM notifications n WHERE n.id > $1 AND "
                          "(n.uid = $2 OR EXISTS (SELECT 1 FROM push_subscriptions s "
                          "WHERE s.uid = $2 AND s.topic = n.topic AND n.topic <> '' AND n.id > s.from_id)) "
                          "ORDER BY n.id LIMIT $3"},
    {"insert_campaign", "INSERT INTO campaigns (kind, title, text, link, picture, seconds, weight) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id"},
    {"campaigns", "SELECT id, kind, title, text, link, picture, seconds, weight, impressions FROM campaigns "
                  "WHERE $1 = '' OR kind = $1 ORDER BY id"},
    {"remove_campaign", "DELETE FROM campaigns WHERE id = $1 RETURNING id"},
    {"count_impression", "UPDATE campaigns SET impressions = impressions + 1 WHERE id = $1"},
    {"products", "SELECT id, kind, price, currency, title FROM store_products ORDER BY id"},
    {"put_product", "INSERT INTO store_products (id, kind, price, currency, title) VALUES ($1, $2, $3, $4, $5) "
                    "ON CONFLICT (id) DO UPDATE SET kind = EXCLUDED.kind, price = EXCLUDED.price, "
                    "currency = EXCLUDED.currency, title = EXCLUDED.title"},
    {"remove_product", "DELETE FROM store_products WHERE id = $1"},
    {"receipts_of", "SELECT id, uid, product, request, payload, signature, issued FROM store_receipts WHERE uid = $1 ORDER BY seq"},
    {"insert_receipt", "INSERT INTO store_receipts (id, uid, product, request, payload, signature, issued) "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7)"},
    {"insert_clear", "INSERT INTO board_clears (uid, stage, week, seconds, received) VALUES ($1, $2, $3, $4, $5) "
                     "ON CONFLICT DO NOTHING RETURNING uid"},
    {"top_of_board", "SELECT b.uid, COALESCE(n.name, ''), COUNT(*) AS c, SUM(b.seconds)::BIGINT AS s FROM board_clears b "
                     "LEFT JOIN display_names n ON n.uid = b.uid WHERE $1 = '' OR b.week = $1 "
                     "GROUP BY b.uid, n.name ORDER BY c DESC, s ASC, b.uid ASC LIMIT $2"},
    {"board_row_of", "SELECT COUNT(*), COALESCE(SUM(seconds), 0)::BIGINT, "
                     "COALESCE((SELECT name FROM display_names WHERE uid = $1), '') "
                     "FROM board_clears WHERE uid = $1 AND ($2 = '' OR week = $2)"},
    {"users_ahead", "SELECT COUNT(*) FROM (SELECT COUNT(*) AS c, SUM(seconds) AS s FROM board_clears "
                    "WHERE $1 = '' OR week = $1 GROUP BY uid) t WHERE t.c > $2 OR (t.c = $2 AND t.s < $3)"},
    {"display_name", "SELECT name FROM display_names WHERE uid = $1"},
    {"set_display_name", "INSERT INTO display_names (uid, name) VALUES ($1, $2) "
                         "ON CONFLICT (uid) DO UPDATE SET name = EXCLUDED.name"},
    {"advance_achievement", "INSERT INTO achievements AS a (uid, id, steps, unlocked) VALUES ($1, $2, $3, $4) "
                            "ON CONFLICT (uid, id) DO UPDATE SET steps = LEAST(a.steps + EXCLUDED.steps, 1000000000), "
                            "unlocked = a.unlocked OR EXCLUDED.unlocked"},
    {"achievements", "SELECT id, steps, unlocked FROM achievements WHERE uid = $1 ORDER BY id"},
    {"meta", "SELECT value FROM meta WHERE name = $1"},
    {"insert_meta", "INSERT INTO meta (name, value) VALUES ($1, $2) ON CONFLICT DO NOTHING"},
};

// The text form of a PostgreSQL array, for the $1::text[] of "load". Every item is quoted, so that
// commas, braces or the word NULL in it stay plain text; quotes and backslashes inside get a
// backslash. The items a and b"c become {"a","b\"c"}, and no items become {}, which matches no
// path.
std::string ArrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Advisory locks are named by a 64-bit number, so a path prefix is hashed into one. All server
// processes on one database have to compute the same number for the same prefix; if they differed,
// their writers would no longer exclude each other. Two prefixes that happen to share a number
// share a lock, so their writers wait for each other without need.
std::int64_t LockKey(std::string_view prefix) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    // Through unsigned char, so that bytes from 0x80 up give the same key whether char is signed
    // or not.
    for (const char c : prefix) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::int64_t>(hash);
}

// The lock keys that Write({path}) takes for a path two or more levels
// deep: shared on "" and the first level, exclusive on the second.
std::optional<std::array<std::int64_t, 3>> ThreeLevelLocks(const std::string& path) {
    // Without a slash there are fewer than two levels, and the exclusive lock belongs higher up
    // than "replace_document" places it.
    const std::size_t first = path.find('/');
    if (path.empty() || first == std::string::npos) {
        return std::nullopt;
    }
    // For "a/b/c" the keys are those of the root, "a" and "a/b". For "a/b" no second slash is
    // found and substr takes the whole path, with the same result. This has to agree with
    // LockStatement, or a document replacement and an ordinary write would not see each other's
    // locks.
    const std::size_t second = path.find('/', first + 1);
    return std::array<std::int64_t, 3>{LockKey(""), LockKey(path.substr(0, first)), LockKey(path.substr(0, second))};
}

// For each path: shared locks on its prefixes above level min(depth, 2),
// an exclusive lock at that level. Taken in (level, key) order by everyone,
// so two transactions never wait on each other in a circle.
std::string LockStatement(const std::vector<std::string>& paths) {
    // The map sorts by level and then by key, which is the common order of locking, and merges
    // prefixes that several paths share.
    std::map<std::pair<int, std::int64_t>, bool> locks; // -> exclusive
    for (const auto& path : paths) {
        std::vector<std::string> prefixes{""};
        std::size_t start = 0;
        // Stops at the root and two levels: "a/b/c/d" yields the root, "a" and "a/b", so
        // everything under "a/b" is written by one transaction at a time. The empty path keeps
        // only the root, whose exclusive lock shuts out all other writers.
        while (!path.empty() && prefixes.size() < 3) {
            const std::size_t slash = path.find('/', start);
            prefixes.push_back(path.substr(0, slash));
            if (slash == std::string::npos) {
                break;
            }
            start = slash + 1;
        }
        for (std::size_t level = 0; level < prefixes.size(); ++level) {
            // Only the deepest prefix is locked exclusively. The shared locks above it let writers
            // of "a/b" and "a/c" run side by side, yet hold off one that wants all of "a".
            const bool exclusive = level + 1 == prefixes.size();
            auto& entry = locks[{static_cast<int>(level), LockKey(prefixes[level])}];
            // Exclusive wins when paths disagree: with "a" and "a/b" together, "a" is shared for
            // the second but exclusive for the first. Taking it shared and raising it later could
            // leave two transactions waiting for each other.
            entry = entry || exclusive;
        }
    }
    // The 1 gives the list a first item, so each lock can add its own comma, and without paths the
    // statement is still valid and locks nothing.
    std::string sql = "SELECT 1";
    for (const auto& [key, exclusive] : locks) {
        sql += exclusive ? ", pg_advisory_xact_lock(" : ", pg_advisory_xact_lock_shared(";
        sql += std::to_string(key.second) + ")";
    }
    return sql;
}


// The operations of one unit of work, each a prepared statement on the transaction it was given.
// It neither begins nor commits: Read passes a nontransaction, where each statement takes effect
// by itself, and Write passes a real transaction, where all of them count or none. Errors leave as
// pqxx exceptions, which PostgresStore's Guard translates. Calls through exec_prepared1 expect
// exactly one row and throw otherwise, so they suit only aggregates, sequences and inserts that
// return their row.
class PgTxn : public StoreTxn {
public:
    // Keeps a reference, so the transaction has to outlive this object.
    explicit PgTxn(pqxx::transaction_base& t) : t_(t) {}

    std::vector<StoredNode> LoadNodes(const std::vector<std::string>& exact, const std::string& under) override {
        // An empty `under` loads the whole tree and ignores `exact`, as everything is included
        // anyway. Otherwise the listed paths and the range are joined in one statement, sorted by
        // seq as in the full load. UNION ALL does not remove duplicates: a path that is both
        // listed and in the range comes back twice.
        const pqxx::result rows = under.empty()
            ? t_.exec_prepared("load_all")
            : t_.exec_prepared("load", ArrayLiteral(exact), BelowLow(under), BelowHigh(under));
        std::vector<StoredNode> nodes;
        nodes.reserve(rows.size());
        for (const auto& row : rows) {
            nodes.push_back({row[0].as<std::string>(), row[1].as<std::int64_t>(), row[2].as<std::string>()});
        }
        return nodes;
    }

    void RemoveNodes(const std::string& path) override {
        // The root has every node below it, so the table is emptied without a path range.
        if (path.empty()) {
            t_.exec_prepared("remove_all");
        } else {
            t_.exec_prepared("remove", path, BelowLow(path), BelowHigh(path));
        }
    }

    // Inserts the node or replaces both its seq and its raw text. As loads sort by seq, a
    // rewritten node moves to the place its new number gives it.
    void WriteNode(const StoredNode& node) override { t_.exec_prepared("write", node.path, node.seq, node.raw); }

    // Changes the text alone and leaves seq, so the node keeps its place in the load order. False
    // when no node is stored at exactly this path; none is created then.
    bool ReplaceRaw(const std::string& path, const std::string& raw) override {
        return t_.exec_prepared("replace_raw", path, raw).affected_rows() > 0;
    }

    // Counts the bytes of the stored values, not characters and not the paths; 0 when nothing is
    // there.
    std::int64_t SubtreeBytes(const std::string& path) override {
        return t_.exec_prepared1("subtree_bytes", path, BelowLow(path), BelowHigh(path))[0].as<std::int64_t>();
    }

    // The size on disk of the whole database, with its indexes and any tables that are not the
    // service's.
    std::int64_t SizeBytes() override { return t_.exec_prepared1("size_bytes")[0].as<std::int64_t>(); }

    // The sequence is shared by all processes and is not rolled back with a transaction, so
    // numbers do not repeat but may have gaps.
    std::int64_t NextSeq() override { return t_.exec_prepared1("next_seq")[0].as<std::int64_t>(); }

    // A uid or refresh hash that already exists violates a key and fails the transaction instead
    // of replacing the account.
    void InsertAccount(const std::string& uid, const std::string& refreshHash, std::int64_t created) override {
        t_.exec_prepared("insert_account", uid, refreshHash, created);
    }

    // Looks for the current token first, then for the one it replaced, which still matches until
    // its time runs out. With an end of 1000 the old token is found at 999 and no longer at 1000.
    // The last field tells the cases apart: 0 for the current token, the end time for the previous
    // one. An account that has never rotated has no refresh_state row, so its creation time stands
    // in for the last use.
    std::optional<RefreshMatch> FindRefresh(const std::string& refreshHash, std::int64_t now) override {
        if (const pqxx::result rows = t_.exec_prepared("refresh_current", refreshHash); !rows.empty()) {
            return RefreshMatch{rows[0][0].as<std::string>(), rows[0][1].as<std::int64_t>(), 0};
        }
        if (const pqxx::result rows = t_.exec_prepared("refresh_previous", refreshHash, now); !rows.empty()) {
            return RefreshMatch{rows[0][0].as<std::string>(), rows[0][1].as<std::int64_t>(), rows[0][2].as<std::int64_t>()};
        }
        return std::nullopt;
    }

    // One statement changes the account and notes the replaced hash, so neither happens without
    // the other. Only one earlier hash is kept per user: after going from A to B and then to C, B
    // is the previous one and A matches nothing.
    void RotateRefresh(const std::string& uid, const std::string& newHash, const std::string& previousHash,
                       std::int64_t previousUntil, std::int64_t now) override {
        t_.exec_prepared("rotate_refresh", uid, newHash, previousHash, previousUntil, now);
    }

    // Overwrites the hash with a text that includes the uid, which keeps the column unique across
    // revoked accounts. False when there is no such account, and then nothing is noted.
    bool RevokeAccount(const std::string& uid, std::int64_t now) override {
        if (t_.exec_prepared("revoke_account", uid).affected_rows() == 0) {
            return false;
        }
        // Without this the previous token would go on matching in FindRefresh until its time ran
        // out.
        t_.exec_prepared("revoke_forget", uid);
        // The note is what RevocationsSince reports; revoking again moves its time forward to the
        // new call's value.
        t_.exec_prepared("revoke_note", uid, now);
        return true;
    }

    // Includes revocations at exactly `since`, so a caller that passes the last time it saw gets
    // those entries again rather than missing one from the same moment.
    std::vector<std::pair<std::string, std::int64_t>> RevocationsSince(std::int64_t since) override {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& row : t_.exec_prepared("revocations_since", since)) {
            out.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
        }
        return out;
    }

    void InsertTransferCode(const std::string& codeHash, const std::string& uid, std::int64_t expires) override {
        t_.exec_prepared("insert_transfer", codeHash, uid, expires);
    }

    // Deleting the row and reading it are one statement, so of two callers with the same code only
    // one gets the uid.
    std::optional<std::string> TakeTransferCode(const std::string& codeHash, std::int64_t now) override {
        // Runs first because "take_transfer" does not look at the expiry: a code that expires at
        // 500 is already gone when `now` is 500. It clears out everyone's expired codes along the
        // way.
        t_.exec_prepared("drop_expired_transfers", now);
        const pqxx::result rows = t_.exec_prepared("take_transfer", codeHash);
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows[0][0].as<std::string>();
    }

    // Pages by key rather than by offset: pass the last uid of one page as `after` for the next.
    // Accounts added or removed in between do not shift the rest, and an empty result means the
    // end.
    std::vector<std::string> AccountsAfter(const std::string& after, int limit) override {
        std::vector<std::string> uids;
        for (const auto& row : t_.exec_prepared("accounts_after", after, limit)) {
            uids.push_back(row[0].as<std::string>());
        }
        return uids;
    }

    // One registration per user; a new one takes the place of the old.
    void SetRegistration(const std::string& uid, const std::string& registration, std::int64_t created) override {
        t_.exec_prepared("set_registration", uid, registration, created);
    }

    // Subscribing again changes nothing, so the first fromId stays. With a fromId of 10 the
    // topic's notifications count from id 11 on.
    void Subscribe(const std::string& uid, const std::string& topic, std::int64_t fromId) override {
        t_.exec_prepared("subscribe", uid, topic, fromId);
    }

    // Returns the id the database assigned, which is the position NotificationsFor continues from.
    std::int64_t InsertNotification(const std::string& topic, const std::string& uid, const std::string& payload, std::int64_t sent) override {
        return t_.exec_prepared1("insert_notification", topic, uid, payload, sent)[0].as<std::int64_t>();
    }

    // 0 while there are none, which is below every id the table assigns by itself.
    std::int64_t LastNotificationId() override { return t_.exec_prepared1("last_notification")[0].as<std::int64_t>(); }

    // Finds what is addressed to the user and what went to a subscribed topic after the
    // subscription began. EXISTS only asks whether a subscription fits, so a notification that
    // qualifies both ways is returned once. They come oldest first, at most `limit`; passing the
    // last id received as `after` gets the next ones.
    std::vector<Notification> NotificationsFor(const std::string& uid, std::int64_t after, int limit) override {
        std::vector<Notification> out;
        // The statement takes `after` first and the uid second, unlike this method.
        for (const auto& row : t_.exec_prepared("notifications_for", after, uid, limit)) {
            out.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<std::int64_t>()});
        }
        return out;
    }

    void InsertEvent(const StoredEvent& event, std::int64_t received) override {
        t_.exec_prepared("insert_event", event.uid, event.name, event.day, event.time, event.parameters, received);
    }

    // Adds up name, time and parameters in bytes; the uid, the day and the table's own overhead
    // are left out. A user without events gets 0.
    std::int64_t EventBytes(const std::string& uid) override {
        return t_.exec_prepared1("event_bytes", uid)[0].as<std::int64_t>();
    }

    // One entry for each day and name that occurs, sorted by both; combinations without events are
    // absent rather than 0.
    std::vector<EventCount> CountEvents() override {
        std::vector<EventCount> out;
        for (const auto& row : t_.exec_prepared("count_events")) {
            out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
        }
        return out;
    }

    // The impressions are not passed on, so a new campaign starts at the column's default of 0
    // whatever `c` holds.
    std::int64_t InsertCampaign(const Campaign& c) override {
        const pqxx::result rows =
            t_.exec_prepared("insert_campaign", c.kind, c.title, c.text, c.link, c.picture, c.seconds, c.weight);
        return rows.empty() ? 0 : rows[0][0].as<std::int64_t>();
    }

    std::vector<Campaign> Campaigns(const std::string& kind) override {
        std::vector<Campaign> out;
        for (const auto& row : t_.exec_prepared("campaigns", kind)) {
            // Filled by position, in the order of the statement's columns; a column added to one
            // side has to be added at the same place on the other.
            out.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>(),
                           row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<std::string>(),
                           row[6].as<std::int64_t>(), row[7].as<std::int64_t>(), row[8].as<std::int64_t>()});
        }
        return out;
    }

    // RETURNING yields a row only for a campaign that was there, so an unknown id gives false.
    bool RemoveCampaign(std::int64_t id) override { return !t_.exec_prepared("remove_campaign", id).empty(); }

    // The database does the adding, so impressions counted at the same time by several processes
    // are not lost. An unknown id changes nothing.
    void CountImpression(std::int64_t id) override { t_.exec_prepared("count_impression", id); }

    std::vector<StoreProduct> Products() override {
        std::vector<StoreProduct> out;
        for (const auto& row : t_.exec_prepared("products")) {
            out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                           row[3].as<std::string>(), row[4].as<std::string>()});
        }
        return out;
    }

    // Adds the product or replaces all its other fields under the same id.
    void PutProduct(const StoreProduct& p) override {
        t_.exec_prepared("put_product", p.id, p.kind, p.price, p.currency, p.title);
    }

    bool RemoveProduct(const std::string& id) override { return t_.exec_prepared("remove_product", id).affected_rows() > 0; }

    // In the order they were inserted: seq is assigned by the database, while several receipts may
    // carry the same issue time.
    std::vector<StoredReceipt> ReceiptsOf(const std::string& uid) override {
        std::vector<StoredReceipt> out;
        for (const auto& row : t_.exec_prepared("receipts_of", uid)) {
            out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                           row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<std::string>(),
                           row[6].as<std::int64_t>()});
        }
        return out;
    }

    // The table allows one receipt per user and request, so storing a second for the same request
    // fails the transaction instead of recording the purchase twice.
    void InsertReceipt(const StoredReceipt& r) override {
        t_.exec_prepared("insert_receipt", r.id, r.uid, r.product, r.request, r.payload, r.signature, r.issued);
    }

    // True only for the user's first clear of the stage. A later one is dropped even if it is
    // faster or falls in another week, so a stage counts once, in the week it was first cleared.
    // RETURNING gives no row when the insert was skipped, which is how the two are told apart.
    bool InsertClear(const BoardClear& c) override {
        return !t_.exec_prepared("insert_clear", c.uid, c.stage, c.week, c.seconds, c.received).empty();
    }

    // Ranks by stages cleared, then by less total time, then by uid so that equal rows keep a
    // fixed order. Five stages in 300 s come before five in 320 s, and both before four in 100 s.
    // The outer join keeps users who have not set a name.
    std::vector<BoardRow> TopOfBoard(const std::string& week, int limit) override {
        std::vector<BoardRow> out;
        for (const auto& row : t_.exec_prepared("top_of_board", week, limit)) {
            out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                           row[3].as<std::int64_t>()});
        }
        return out;
    }

    // An aggregate without grouping always gives one row, so a user without clears gets zeros here
    // instead of an error.
    BoardRow BoardRowOf(const std::string& week, const std::string& uid) override {
        const pqxx::row row = t_.exec_prepared1("board_row_of", uid, week);
        // The columns are count, seconds and name, while BoardRow takes the name before the two
        // numbers.
        return {uid, row[2].as<std::string>(), row[0].as<std::int64_t>(), row[1].as<std::int64_t>()};
    }

    // Counts those with more stages, or as many in less time. For a row of 5 stages in 300 s, 6 in
    // 900 s and 5 in 299 s are ahead, but another 5 in 300 s is not, so users level on both have
    // the same number ahead of them.
    std::int64_t UsersAhead(const std::string& week, const BoardRow& row) override {
        return t_.exec_prepared1("users_ahead", week, row.cleared, row.seconds)[0].as<std::int64_t>();
    }

    // Nothing when the user has no name stored, which BoardRowOf and TopOfBoard report as an empty
    // text instead.
    std::optional<std::string> DisplayName(const std::string& uid) override {
        return FirstText(t_.exec_prepared("display_name", uid));
    }

    void SetDisplayName(const std::string& uid, const std::string& name) override {
        t_.exec_prepared("set_display_name", uid, name);
    }

    // `change` holds the steps to add, not the new total: 7 stored and 3 passed make 10. The sum
    // stops at 1000000000, and the database does the adding, so simultaneous calls both count.
    // Once unlocked, an achievement stays so even if a later change says false.
    void AdvanceAchievement(const std::string& uid, const AchievementState& change) override {
        t_.exec_prepared("advance_achievement", uid, change.id, change.steps, change.unlocked);
    }

    std::vector<AchievementState> Achievements(const std::string& uid) override {
        std::vector<AchievementState> out;
        for (const auto& row : t_.exec_prepared("achievements", uid)) {
            out.push_back({row[0].as<std::string>(), row[1].as<std::int64_t>(), row[2].as<bool>()});
        }
        return out;
    }

    std::optional<std::string> Meta(const std::string& name) override { return FirstText(t_.exec_prepared("meta", name)); }

    // The first value stays, also when several processes try at once. A caller that needs the
    // value in force has to read it back with Meta, as its own may not have been stored.
    void InsertMetaIfAbsent(const std::string& name, const std::string& value) override {
        t_.exec_prepared("insert_meta", name, value);
    }

private:
    // The first column of the first row, if there is one.
    static std::optional<std::string> FirstText(const pqxx::result& rows) {
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows[0][0].as<std::string>();
    }

    // Owned by Read or Write for the length of one call.
    pqxx::transaction_base& t_;
};

// Lends a pooled connection to each unit of work and decides how it is wrapped: single statements
// for Read and ReplaceDocument, a locked transaction for Write. Callers see database failures as
// StorageError, whichever of these they use.
class PostgresStore : public Store {
public:
    // The tables are created on a plain connection outside the pool, because PostgreSQL refuses to
    // prepare statements on tables that do not exist, which is what Open() would do on an empty
    // database. A server that cannot be reached makes the constructor throw.
    PostgresStore(std::string url, int connections) : url_(std::move(url)), pool_(connections, [this] { return Open(); }) {
        Guard([&] {
            pqxx::connection connection(url_);
            pqxx::work t(connection);
            // Has to come before the schema: IF NOT EXISTS alone does not stop two processes that
            // start together from colliding over the same table. The commit releases it.
            t.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLock) + ")");
            t.exec(kSchema);
            t.commit();
        });
    }

    std::string_view Name() const override { return "postgresql"; }

    // Every read of the service is one statement, which is a snapshot of
    // its own: without BEGIN and COMMIT around it, one round trip.
    void Read(const TxnWork& work) override {
        Run([&](pqxx::connection& connection) {
            pqxx::nontransaction t(connection);
            PgTxn txn(t);
            work(txn);
        });
    }

    // lockPaths has to cover every path that `work` writes or bases a decision on, since nothing
    // checks this later. If `work` throws, the transaction is destroyed without a commit, which
    // undoes its changes and frees the locks.
    void Write(const std::vector<std::string>& lockPaths, const TxnWork& work) override {
        const std::string locks = LockStatement(lockPaths);
        Run([&](pqxx::connection& connection) {
            pqxx::work t(connection);
            // Before any reading: in the default isolation level each statement sees what was
            // committed when it began, so after the wait the work sees the previous writer's
            // result.
            t.exec(locks);
            PgTxn txn(t);
            work(txn);
            t.commit();
        });
    }

    // False when no node is stored at exactly `path`, in which case nothing is written.
    bool ReplaceDocument(const std::string& path, const std::string& raw) override {
        const auto keys = ThreeLevelLocks(path);
        // A path of fewer than two levels takes the base class's way.
        if (!keys) {
            return Store::ReplaceDocument(path, raw);
        }
        bool replaced = false;
        Run([&](pqxx::connection& connection) {
            pqxx::nontransaction t(connection);
            // The update reads from the locks in its FROM clause because PostgreSQL skips a WITH
            // query that only selects and is not referred to. The statement is its own
            // transaction, so the locks go when it ends.
            replaced = t.exec_prepared("replace_document", path, raw, (*keys)[0], (*keys)[1], (*keys)[2]).affected_rows() > 0;
        });
        return replaced;
    }

private:
    // Turns libpqxx's failures, among them SQL errors and lost connections, into StorageError, so
    // that callers need not know the library. Other exceptions, such as one thrown by the work
    // itself, pass through unchanged.
    template <typename F>
    static void Guard(F&& body) {
        try {
            body();
        } catch (const pqxx::failure& e) {
            throw StorageError(e.what());
        }
    }

    // Every use of a pooled connection goes through here. The connection is taken outside Guard,
    // as Open() has its own.
    template <typename F>
    void Run(F&& body) {
        auto connection = pool_.Take();
        Guard([&] {
            try {
                body(*connection);
            } catch (const pqxx::broken_connection&) {
                // Marked while the handle still holds the connection; the rethrown exception then
                // becomes a StorageError in Guard. An SQL error does not come here, because the
                // connection remains usable after it.
                connection.MarkBroken();
                throw;
            }
        });
    }

    // Prepared statements belong to a single database session, so each new connection has to
    // prepare the whole table again. A mistake in any of them therefore shows when a connection
    // opens, not when the statement is first used.
    std::unique_ptr<pqxx::connection> Open() const {
        std::unique_ptr<pqxx::connection> connection;
        Guard([&] {
            connection = std::make_unique<pqxx::connection>(url_);
            for (const auto& [name, sql] : kStatements) {
                connection->prepare(name, sql);
            }
        });
        return connection;
    }

    // Declared before pool_, whose connections are opened with it: members are initialised in this
    // order and destroyed in reverse.
    std::string url_;
    ConnectionPool<pqxx::connection> pool_;
};

} // namespace

// Connects and creates missing tables before it returns, so a wrong address or missing rights show
// up here as a StorageError.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections);
}

} // namespace OnlineService
