/*
 * Checks signed store receipts and keeps them, with at most one unanswered purchase, in Prefs. A
 * receipt is stored as its exact payload text and signature, and each read checks it again with
 * the key, so an entry altered in the store is left out. Has and Keep build on that checked list.
 * The pending purchase is a separate, unsigned entry that SetPending overwrites and ClearPending
 * removes.
 */
#include "platform/receipt_book.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>

#include "platform/kv_store.h"
#include "platform/logger.h"

namespace Platform {
namespace {

using Json = nlohmann::json;

// Takes six bits at a time and adds no padding. The byte 0xff gives 63, "_", then its last two
// bits shifted up to 48, "w". A 32-byte MAC becomes 43 characters.
std::string Base64Url(const unsigned char* bytes, std::size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 0x3f];
        }
    }
    if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 0x3f];
    return out;
}

// A missing member and one of another type both read as empty, so callers need only one test for a
// required field.
std::string Text(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json ReceiptsJson() {
    // With exceptions off, broken text parses to a discarded value, which is not an array either,
    // so the next test covers both cases.
    Json kept = Json::parse(Prefs::GetString(ReceiptBook::kReceiptsKey, "[]"), nullptr, false);
    if (!kept.is_array()) {
        Debug::LogError("CRITICAL_ERROR Store.receipts is not a JSON array; the kept receipts cannot be read");
        return Json::array();
    }
    return kept;
}

} // namespace

std::string ReceiptSignature(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
              text.size(), mac, &length)) {
        // Empty means the MAC could not be computed; Check refuses it.
        return {};
    }
    return Base64Url(mac, length);
}

std::optional<StoreReceipt> ReceiptBook::Check(const std::string& payload, const std::string& signature,
                                               std::string* why) const {
    const std::string expected = ReceiptSignature(key_, payload);
    // The empty test keeps a failed MAC from matching an empty signature. The sizes must agree
    // first because the comparison reads that many bytes from both, in a time that does not depend
    // on where they differ.
    if (expected.empty() || expected.size() != signature.size() ||
        CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0) {
        if (why) *why = "its signature does not match the receipt key";
        return std::nullopt;
    }
    // Parsed only after the signature has matched, so the fields come from text signed with the
    // key.
    const Json body = Json::parse(payload, nullptr, false);
    if (!body.is_object()) {
        if (why) *why = "its payload is not a JSON object";
        return std::nullopt;
    }
    // The payload is kept word for word, because writing the JSON out anew could change its bytes
    // and break the signature. The uid, request and mode may be empty; the test below does not
    // require them.
    StoreReceipt receipt{Text(body, "receipt"), Text(body, "uid"),  Text(body, "product"), Text(body, "kind"),
                         Text(body, "request"), Text(body, "mode"), payload,               signature};
    if (receipt.id.empty() || receipt.product.empty() || (receipt.kind != "consumable" && receipt.kind != "non_consumable")) {
        if (why) *why = "its payload lacks the receipt id, product or kind";
        return std::nullopt;
    }
    return receipt;
}

std::vector<StoreReceipt> ReceiptBook::Receipts() const {
    std::vector<StoreReceipt> out;
    for (const Json& item : ReceiptsJson()) {
        std::string why = "it is not an object";
        std::optional<StoreReceipt> receipt;
        if (item.is_object()) receipt = Check(Text(item, "payload"), Text(item, "signature"), &why);
        if (!receipt) {
            // One bad entry is logged and skipped, and the others are still returned.
            Debug::LogErrorf("CRITICAL_ERROR A kept store receipt is left out: {}", why);
            continue;
        }
        out.push_back(std::move(*receipt));
    }
    return out;
}

bool ReceiptBook::Has(const std::string& receiptId) const {
    for (const StoreReceipt& r : Receipts()) {
        if (r.id == receiptId) return true;
    }
    return false;
}

void ReceiptBook::Keep(const StoreReceipt& receipt) {
    // Keeping the same receipt id again changes nothing, so a repeated delivery is stored once.
    if (Has(receipt.id)) return;
    // Appends to the raw array, not to the checked list, so entries that fail the check stay in
    // the store.
    Json kept = ReceiptsJson();
    kept.push_back(Json{{"payload", receipt.payload}, {"signature", receipt.signature}});
    Prefs::SetString(kReceiptsKey, kept.dump());
}

std::optional<PendingPurchase> ReceiptBook::Pending() const {
    if (!Prefs::HasKey(kPendingKey)) return std::nullopt;
    const Json body = Json::parse(Prefs::GetString(kPendingKey), nullptr, false);
    PendingPurchase pending;
    // Anything but an object leaves both fields empty, so the test below also catches unreadable
    // text.
    if (body.is_object()) pending = {Text(body, "product"), Text(body, "request")};
    if (pending.product.empty() || pending.request.empty()) {
        Debug::LogError("CRITICAL_ERROR Store.pending cannot be read; the unanswered purchase is dropped");
        // Deleted so that the same error is not reported at each later call.
        Prefs::DeleteKey(kPendingKey);
        return std::nullopt;
    }
    return pending;
}

void ReceiptBook::SetPending(const PendingPurchase& pending) {
    Prefs::SetString(kPendingKey, Json{{"product", pending.product}, {"request", pending.request}}.dump());
}

void ReceiptBook::ClearPending() { Prefs::DeleteKey(kPendingKey); }

} // namespace Platform
