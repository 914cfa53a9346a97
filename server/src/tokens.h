// Credentials of the service: random ids and tokens, refresh-token hashes,
// signed short-lived ID tokens, constant-time comparison.
//
// An ID token is "<uid>.<expiry seconds>.<HMAC-SHA256 over both>", base64url.
// It carries the uid so that several server processes on one database verify
// it without a lookup; the signing secret is shared through the database.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OnlineService {

// Bytes from the operating system's CSPRNG; throws when none are available.
std::string RandomBytes(std::size_t count);
std::string Base64Url(std::string_view bytes);
// A fresh random identifier of `bytes` random bytes, base64url (path-safe).
std::string RandomId(std::size_t bytes);
std::string Sha256Hex(std::string_view text);
// Equal without a timing hint about where, or about the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

class TokenSigner {
public:
    // Throws when the crypto library has no HMAC-SHA256.
    explicit TokenSigner(const std::string& secret);

    std::string Issue(std::string_view uid, std::int64_t expiresAt) const;
    // The uid when the signature holds and expiresAt is after `now`; the
    // expiry goes to *expiresAt when given.
    std::optional<std::string> Verify(std::string_view token, std::int64_t now, std::int64_t* expiresAt = nullptr) const;

    // HMAC-SHA256 of `text` under the secret, base64url (store receipts).
    std::string Sign(std::string_view text) const;

private:
    std::string Mac(std::string_view uid, std::string_view expiry) const;
    std::string MacOf(std::initializer_list<std::string_view> parts) const;

    // HMAC-SHA256 with the secret set up once; each signature works on a copy.
    std::shared_ptr<EVP_MAC_CTX> keyed_;
};

} // namespace OnlineService
