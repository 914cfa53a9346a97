// Where the service keeps its data: a Store runs work in transactions on one
// of two backends (SQLite in the data dir, or PostgreSQL), and a StoreTxn
// offers the few row operations the service is built from.
//
// The JSON tree is kept as documents: a row holds the raw text written at one
// path, with a sequence number that orders it among its siblings. No stored
// path is ever the ancestor of another (TreeStore keeps it so).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OnlineService {

// The backend failed or is unreachable; the request did not take effect.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredNode {
    std::string path;
    std::int64_t seq = 0;
    std::string raw;
};

// One analytics event of a user: its name, the local day and time the game
// gave it, and its parameters as a JSON object's text.
struct StoredEvent {
    std::string uid;
    std::string name;
    std::string day;
    std::string time;
    std::string parameters;
};

struct EventCount {
    std::string day;
    std::string name;
    std::int64_t count = 0;
};

// An account found by a refresh token's hash.
struct RefreshMatch {
    std::string uid;
    std::int64_t used = 0;       // when its refresh token was last used or issued
    std::int64_t graceUntil = 0; // set when the hash is of the token it replaced lately
};

// A house advert the operator runs: one creative of a kind, picked by weight.
struct Campaign {
    std::int64_t id = 0;
    std::string kind;  // banner, interstitial or rewarded
    std::string title;
    std::string text;
    std::string link;
    std::string picture;  // the picture's address
    std::int64_t seconds = 0;  // a rewarded advert's length
    std::int64_t weight = 1;
    std::int64_t impressions = 0;
};

// A product of the store's catalogue; price is decimal text ("1.99").
struct StoreProduct {
    std::string id;
    std::string kind; // "consumable" or "non_consumable"
    std::string price;
    std::string currency; // ISO 4217
    std::string title;
};

// A receipt the service issued: `payload` is the signed JSON text, `request`
// the client's id of the purchase request that made it.
struct StoredReceipt {
    std::string id;
    std::string uid;
    std::string product;
    std::string request;
    std::string payload;
    std::string signature;
    std::int64_t issued = 0;
};

// A stage a user cleared, kept for the boards once per user and stage: the
// solve time, and the week (UTC, "2026-W52") the service received it in.
struct BoardClear {
    std::string uid;
    std::string stage;
    std::string week;
    std::int64_t seconds = 0;
    std::int64_t received = 0;
};

// A user's line of a board: stages cleared and their total solve time.
struct BoardRow {
    std::string uid;
    std::string name;  // empty when the user has not set one
    std::int64_t cleared = 0;
    std::int64_t seconds = 0;
};

// A user's progress on one achievement.
struct AchievementState {
    std::string id;
    std::int64_t steps = 0;
    bool unlocked = false;
};

struct Notification {
    std::int64_t id = 0;
    std::string topic; // empty for a notification sent to one user
    std::string payload;
    std::int64_t sent = 0;
};

class StoreTxn {
public:
    virtual ~StoreTxn() = default;

    // Rows at exactly one of `exact`, plus the rows strictly below `under`
    // (all rows when `under` is empty), in sequence order.
    virtual std::vector<StoredNode> LoadNodes(const std::vector<std::string>& exact, const std::string& under) = 0;
    // Removes the row at `path` and every row below it.
    virtual void RemoveNodes(const std::string& path) = 0;
    virtual void WriteNode(const StoredNode& node) = 0;
    // Replaces the text of the row at exactly `path`, which keeps its place;
    // false when there is no such row.
    virtual bool ReplaceRaw(const std::string& path, const std::string& raw) = 0;
    virtual std::int64_t NextSeq() = 0;
    // Bytes of the documents at `path` and below it.
    virtual std::int64_t SubtreeBytes(const std::string& path) = 0;
    // Bytes the store takes on disk (for the operator's metrics).
    virtual std::int64_t SizeBytes() = 0;

    virtual void InsertAccount(const std::string& uid, const std::string& refreshHash, std::int64_t created) = 0;
    // The account whose refresh token has this hash, or whose previous
    // token had it and is still in its grace window at `now`.
    virtual std::optional<RefreshMatch> FindRefresh(const std::string& refreshHash, std::int64_t now) = 0;
    // Makes `newHash` the account's refresh token, the last used at `now`;
    // `previousHash` stays good until `previousUntil`.
    virtual void RotateRefresh(const std::string& uid, const std::string& newHash, const std::string& previousHash,
                               std::int64_t previousUntil, std::int64_t now) = 0;
    // No refresh token of the account works any more, and its ID tokens
    // issued up to `now` are refused; false when there is no such account.
    virtual bool RevokeAccount(const std::string& uid, std::int64_t now) = 0;
    // Revoked uids and when, for revocations at or after `since`.
    virtual std::vector<std::pair<std::string, std::int64_t>> RevocationsSince(std::int64_t since) = 0;
    // Transfer codes, kept as hashes: each names an account until it expires.
    virtual void InsertTransferCode(const std::string& codeHash, const std::string& uid, std::int64_t expires) = 0;
    // The account of an unexpired code, and the code is gone (single use);
    // expired codes are dropped on the way.
    virtual std::optional<std::string> TakeTransferCode(const std::string& codeHash, std::int64_t now) = 0;
    // Up to `limit` uids after `after` in uid order.
    virtual std::vector<std::string> AccountsAfter(const std::string& after, int limit) = 0;

    virtual void SetRegistration(const std::string& uid, const std::string& registration, std::int64_t created) = 0;
    // Topic notifications after `fromId` reach the subscriber.
    virtual void Subscribe(const std::string& uid, const std::string& topic, std::int64_t fromId) = 0;
    virtual std::int64_t InsertNotification(const std::string& topic, const std::string& uid, const std::string& payload, std::int64_t sent) = 0;
    virtual std::int64_t LastNotificationId() = 0;
    virtual std::vector<Notification> NotificationsFor(const std::string& uid, std::int64_t after, int limit) = 0;

    virtual void InsertEvent(const StoredEvent& event, std::int64_t received) = 0;
    // Bytes of a user's stored events: names, times and parameters.
    virtual std::int64_t EventBytes(const std::string& uid) = 0;
    // The number of events per day and name, in day and name order.
    virtual std::vector<EventCount> CountEvents() = 0;

    // The new campaign's id.
    virtual std::int64_t InsertCampaign(const Campaign& campaign) = 0;
    // Every campaign (kind empty) or those of one kind, in id order.
    virtual std::vector<Campaign> Campaigns(const std::string& kind) = 0;
    // False when there is no such campaign.
    virtual bool RemoveCampaign(std::int64_t id) = 0;
    virtual void CountImpression(std::int64_t id) = 0;
    // The store's catalogue, in id order.
    virtual std::vector<StoreProduct> Products() = 0;
    virtual void PutProduct(const StoreProduct& product) = 0;
    // False when there is no such product.
    virtual bool RemoveProduct(const std::string& id) = 0;
    // A user's receipts in the order they were issued.
    virtual std::vector<StoredReceipt> ReceiptsOf(const std::string& uid) = 0;
    virtual void InsertReceipt(const StoredReceipt& receipt) = 0;

    // False when the user's clear of that stage is on the board already.
    virtual bool InsertClear(const BoardClear& clear) = 0;
    // The best `limit` users of one week (all weeks when `week` is empty):
    // most stages cleared, then the least total time, then by uid.
    virtual std::vector<BoardRow> TopOfBoard(const std::string& week, int limit) = 0;
    // The user's line (0 stages when there is none).
    virtual BoardRow BoardRowOf(const std::string& week, const std::string& uid) = 0;
    // How many users are ahead of `row` on that board.
    virtual std::int64_t UsersAhead(const std::string& week, const BoardRow& row) = 0;
    virtual std::optional<std::string> DisplayName(const std::string& uid) = 0;
    virtual void SetDisplayName(const std::string& uid, const std::string& name) = 0;
    // Adds steps to the user's achievement (made at 0 when new) and unlocks it when asked.
    virtual void AdvanceAchievement(const std::string& uid, const AchievementState& change) = 0;
    // The user's achievements in id order.
    virtual std::vector<AchievementState> Achievements(const std::string& uid) = 0;

    virtual std::optional<std::string> Meta(const std::string& name) = 0;
    virtual void InsertMetaIfAbsent(const std::string& name, const std::string& value) = 0;
};

// "p/" <= path < "p0" selects exactly the paths that start with "p/": '0'
// directly follows '/' in byte order, which both backends compare by.
inline std::string BelowLow(const std::string& path) { return path + "/"; }
inline std::string BelowHigh(const std::string& path) { return path + "0"; }

using TxnWork = std::function<void(StoreTxn&)>;

class Store {
public:
    virtual ~Store() = default;

    virtual std::string_view Name() const = 0;
    // Runs `work`, which only reads; each row operation of it sees a
    // consistent snapshot (on PostgreSQL, not several together: a read of
    // one operation is then one round trip).
    virtual void Read(const TxnWork& work) = 0;
    // Runs `work` in a transaction and returns once it is committed;
    // rethrows what `work` threw (nothing of it is kept). `lockPaths` are the
    // tree paths the work changes, so concurrent writers of the same subtree
    // take turns.
    virtual void Write(const std::vector<std::string>& lockPaths, const TxnWork& work) = 0;
    // Replaces the text of the document stored at exactly `path`, taking
    // the same turn as Write({path}); false, with nothing changed, when no
    // document is stored at exactly that path.
    virtual bool ReplaceDocument(const std::string& path, const std::string& raw) {
        bool replaced = false;
        Write({path}, [&](StoreTxn& txn) { replaced = txn.ReplaceRaw(path, raw); });
        return replaced;
    }
};

// When a SQLite commit returns: Normal, in the log in the system's cache
// (survives the server's death, not the machine's); Full, on disk.
enum class SqliteSync { Normal, Full };

// SQLite in WAL mode at dataDir/wordlace.sqlite; concurrent writes are
// committed in groups.
std::unique_ptr<Store> OpenSqliteStore(const std::string& dataDir, int readers, SqliteSync sync = SqliteSync::Normal);
// PostgreSQL at a libpq connection string, with a pool of `connections`.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections);

} // namespace OnlineService
