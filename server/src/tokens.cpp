/*
 * Makes and checks credentials with OpenSSL: random ids, SHA-256 digests and HMAC signatures,
 * written out as base64url or hex. TokenSigner keys one HMAC context in its constructor, and every
 * signature starts from a duplicate of it. Issue and Verify both go through Mac, so a token holds
 * only under the secret that signed it and with its uid and expiry text unchanged. Verify looks
 * nothing up: the caller supplies the current time.
 */
#include "tokens.h"

#include "tree_path.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <stdexcept>

namespace OnlineService {

std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    return bytes;
}

std::string Base64Url(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        // `bits` counts the bits not yet written, at most 4 between bytes, so older bits shifted
        // out of `buffer` are already in `out`. The single byte 0xff gives '_' (its top 6 bits)
        // and leaves 2 bits, which the step after the loop pads with zeros to 48, 'w': "_w", with
        // no '=' padding.
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 0x3f];
        }
    }
    if (bits > 0) {
        out += kAlphabet[(buffer << (6 - bits)) & 0x3f];
    }
    return out;
}

std::string RandomId(std::size_t bytes) {
    return Base64Url(RandomBytes(bytes));
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : digest) {
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Comparing digests keeps the time independent of the lengths as well.
    const std::string da = Sha256Hex(a);
    const std::string db = Sha256Hex(b);
    // Both digests are 64 hex characters, so one length serves for both sides.
    return CRYPTO_memcmp(da.data(), db.data(), da.size()) == 0;
}

TokenSigner::TokenSigner(const std::string& secret) {
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* context = hmac ? EVP_MAC_CTX_new(hmac) : nullptr;
    EVP_MAC_free(hmac); // the context keeps its own reference
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    // A failed fetch leaves `context` null, which the free call below accepts, so one branch
    // cleans up after either failure.
    if (!context || EVP_MAC_init(context, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), params) != 1) {
        EVP_MAC_CTX_free(context);
        throw std::runtime_error("HMAC-SHA256 is not available");
    }
    keyed_.reset(context, EVP_MAC_CTX_free);
}

std::string TokenSigner::MacOf(std::initializer_list<std::string_view> parts) const {
    // Finishing a MAC uses up its context, so the work is done on a duplicate; `keyed_` stays at
    // the state just after keying and can serve the next signature.
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_dup(keyed_.get()), EVP_MAC_CTX_free);
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    bool ok = context != nullptr;
    for (const std::string_view part : parts) {
        ok = ok && EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(part.data()), part.size()) == 1;
    }
    if (!ok || EVP_MAC_final(context.get(), mac, &length, sizeof mac) != 1) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return Base64Url(std::string_view(reinterpret_cast<const char*>(mac), length));
}

// For uid "abc" and expiry "1700" the signed text is "id.abc.1700". Only the "id." prefix tells
// this use from Sign, so text given to Sign must not start with it.
std::string TokenSigner::Mac(std::string_view uid, std::string_view expiry) const { return MacOf({"id.", uid, ".", expiry}); }

std::string TokenSigner::Sign(std::string_view text) const { return MacOf({text}); }

// The uid must be a valid path segment: one with a '.' in it would yield a token of more than
// three fields, which Verify refuses.
std::string TokenSigner::Issue(std::string_view uid, std::int64_t expiresAt) const {
    const std::string expiry = std::to_string(expiresAt);
    return std::string(uid) + "." + expiry + "." + Mac(uid, expiry);
}

std::optional<std::string> TokenSigner::Verify(std::string_view token, std::int64_t now, std::int64_t* expiresAtOut) const {
    const std::size_t first = token.find('.');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view uid = token.substr(0, first);
    const std::string_view expiry = token.substr(first + 1, second - first - 1);
    const std::string_view mac = token.substr(second + 1);
    // 18 digits always fit in 64 signed bits, whose largest value has 19.
    if (!IsValidSegment(uid) || expiry.empty() || expiry.size() > 18) {
        return std::nullopt;
    }
    std::int64_t expiresAt = 0;
    const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
    // The number must fill the whole field: for "17x" parsing stops at the 'x' and the token is
    // refused.
    if (error != std::errc() || end != expiry.data() + expiry.size()) {
        return std::nullopt;
    }
    // A signature's length is no secret; its bytes are compared in constant time.
    const std::string expected = Mac(uid, expiry);
    // The size test comes first because the comparison reads `mac.size()` bytes from both sides.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0) {
        return std::nullopt;
    }
    // A token is already expired in its expiry second: 1700 is refused when `now` is 1700.
    // `expiresAtOut` is written only past this point, so a refused token leaves it untouched.
    if (expiresAt <= now) {
        return std::nullopt;
    }
    if (expiresAtOut) {
        *expiresAtOut = expiresAt;
    }
    return std::string(uid);
}

} // namespace OnlineService
