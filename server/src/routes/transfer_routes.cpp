// Moving an account to another machine. POST /auth/transfer (the user): a
// code for this account, single use, valid 24 hours. POST
// /auth/transfer/redeem {"code"} (anyone holding a code): a sign-in as that
// account with a new refresh token; the account's old refresh token stops
// working, so the account lives on one machine at a time.
#include "routes/route_groups.h"

#include <cctype>

namespace OnlineService {

namespace {

constexpr int kCodeLifetime = 24 * 60 * 60;
constexpr std::size_t kCodeLetters = 12;
// Letters only (typed on a keyboard), without I and O (read as 1 and 0):
// 24^12, about 55 bits.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ";

std::string NewCode() {
    std::string code;
    while (code.size() < kCodeLetters) {
        for (const unsigned char byte : RandomBytes(kCodeLetters)) {
            // 240 = 10 x 24: bytes above it would favour the first letters.
            if (byte < 240 && code.size() < kCodeLetters) code += kCodeAlphabet[byte % kCodeAlphabet.size()];
        }
    }
    return code;
}

// Upper case without the separators a player may type or paste; empty when
// something else is in it.
std::string Normalise(std::string_view typed) {
    std::string code;
    for (const char c : typed) {
        if (c == '-' || c == ' ') continue;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (kCodeAlphabet.find(upper) == std::string_view::npos) return {};
        code += upper;
    }
    return code.size() == kCodeLetters ? code : std::string();
}

// ABCD-EFGH-JKLM: easier to read out and type.
std::string Grouped(const std::string& code) {
    return code.substr(0, 4) + "-" + code.substr(4, 4) + "-" + code.substr(8);
}

} // namespace

void AddTransferRoutes(Router& router, RouteContext& context) {
    router.Add("POST", "/auth/transfer", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const std::string code = NewCode();
        context.store.Write({}, [&](StoreTxn& txn) {
            txn.InsertTransferCode(Sha256Hex(code), caller.uid, Now() + kCodeLifetime);
        });
        SendJson(res, Json{{"code", Grouped(code)}, {"expires_in", kCodeLifetime}}.dump());
    });
    router.Add("POST", "/auth/transfer/redeem", [&context](const HttpRequest& req, HttpResponse& res) {
        const auto typed = StringMember(ParseObjectBody(req), "code");
        if (!typed) {
            throw Refusal{400, R"(expected {"code": "..."})"};
        }
        const std::string code = Normalise(*typed);
        if (code.empty()) {
            throw Refusal{400, "a transfer code is 12 letters"};
        }
        const std::string refresh = RandomId(32);
        std::optional<std::string> uid;
        context.store.Write({}, [&](StoreTxn& txn) {
            uid = txn.TakeTransferCode(Sha256Hex(code), Now());
            // The old refresh token stops at once: no grace for the machine the account left.
            if (uid) txn.RotateRefresh(*uid, Sha256Hex(refresh), "", 0, Now());
        });
        if (!uid) {
            throw Refusal{403, "unknown, used or expired transfer code"};
        }
        SendAuth(context, res, *uid, refresh);
    });
}

} // namespace OnlineService
