/*
 * Checks the encoding, hashing and random ids that tokens are built on, then the signed tokens
 * themselves. A token is a user id, an expiry time and a signature joined by dots. Verify takes
 * the current time as an argument, so the tests need no clock.
 */
#include "tokens.h"

#include <gtest/gtest.h>

#include <set>

namespace OnlineService {
namespace {

// The result carries no padding. The last case reaches the two characters that differ from plain
// Base64: the bits of fb ff split into 62, 63 and 60, written "-_8".
TEST(Tokens, Base64UrlKnownVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Base64Url(in), out) << in;
    }
}

TEST(Tokens, RandomIdsAreDistinctAndPathSafe) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = RandomId(16);
        // 16 bytes are 128 bits, and at 6 bits a character that takes 22 characters without
        // padding.
        EXPECT_EQ(id.size(), 22u);
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Tokens, Sha256AndConstantTimeEquals) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(ConstantTimeEquals("same key", "same key"));
    EXPECT_FALSE(ConstantTimeEquals("same key", "same kez"));
    EXPECT_FALSE(ConstantTimeEquals("same key", "same key "));
    EXPECT_FALSE(ConstantTimeEquals("", "x"));
}

TEST(Tokens, SignedTokenVerifiesUntilItExpires) {
    const TokenSigner signer("a-secret-of-enough-length-0123456789");
    const std::string token = signer.Issue("user_1", 1000);
    // HMAC-SHA256 over "id.user_1.1000", as tokens issued before a restart carry it.
    EXPECT_EQ(token, "user_1.1000.jUVB3kXJTwcVCmLlH9_9DESIUhOAKqUAVOf20HiJSa4");
    // The expiry second itself is already too late: 999 passes and 1000 does not.
    EXPECT_EQ(signer.Verify(token, 999), "user_1");
    EXPECT_FALSE(signer.Verify(token, 1000));
    EXPECT_FALSE(signer.Verify(token, 5000));
}

TEST(Tokens, TamperedOrForeignTokensFail) {
    const TokenSigner signer("a-secret-of-enough-length-0123456789");
    const TokenSigner other("another-secret-of-enough-length-xyz");
    const std::string token = signer.Issue("user_1", 1000);
    // The signature's alphabet has no dot, so the last dot is the one before it.
    const std::string mac = token.substr(token.rfind('.') + 1);
    const std::string refused[] = {
        "user_2.1000." + mac,           // another uid
        "user_1.9999." + mac,           // a later expiry
        "user_1.1000." + mac.substr(1), // a cut signature
        "user_1.1000.",                 // none
        other.Issue("user_1", 1000),    // signed with another secret
        "user_1.+1000." + mac,
        "user_1.1000." + mac + ".x",
        "user/1.1000." + mac,
        "",
        "...",
        "user_1",
    };
    for (const auto& bad : refused) {
        // Time 10 is well before the expiry of 1000, so a refusal here cannot be put down to age.
        EXPECT_FALSE(signer.Verify(bad, 10)) << bad;
    }
}

} // namespace
} // namespace OnlineService
