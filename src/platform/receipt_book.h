// The store's receipts kept on this machine, in the key-value store: the
// receipts the service signed ("Store.receipts", a JSON array) and the one
// purchase request sent without an answer yet ("Store.pending").
//
// A receipt is kept only after its signature (HMAC-SHA256 under the
// receipt key, base64url) has been checked; kept receipts are checked again
// when read, and one that fails is left out with a logged error. The
// pending request keeps its id so that a retry asks for the same purchase
// and the service answers the same receipt instead of selling twice.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct StoreReceipt {
    std::string id;
    std::string uid;
    std::string product;
    std::string kind; // "consumable" or "non_consumable"
    std::string request;
    std::string mode; // "sandbox" until a payment provider is plugged in
    std::string payload;
    std::string signature;
};

struct PendingPurchase {
    std::string product;
    std::string request;
};

class ReceiptBook {
public:
    static constexpr const char* kReceiptsKey = "Store.receipts";
    static constexpr const char* kPendingKey = "Store.pending";

    explicit ReceiptBook(std::string key) : key_(std::move(key)) {}

    // The receipt of a signed payload, or none with *why set.
    std::optional<StoreReceipt> Check(const std::string& payload, const std::string& signature, std::string* why) const;

    // The kept receipts that still check out, in the order they were kept.
    std::vector<StoreReceipt> Receipts() const;
    bool Has(const std::string& receiptId) const;
    // Adds a checked receipt (nothing when its id is kept already).
    void Keep(const StoreReceipt& receipt);

    std::optional<PendingPurchase> Pending() const;
    void SetPending(const PendingPurchase& pending);
    void ClearPending();

private:
    std::string key_;
};

// HMAC-SHA256 of text under key, base64url without padding.
std::string ReceiptSignature(const std::string& key, const std::string& text);

} // namespace Platform
