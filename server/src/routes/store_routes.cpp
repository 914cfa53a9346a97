// The store. GET /store/products: the catalogue, for anyone. PUT and DELETE
// /store/products/<id>: the operator sets or removes a product. POST
// /store/purchases {"product", "request"}: a signed-in user buys; the answer
// is a receipt signed with the receipt key. GET /store/receipts: the user's
// receipts, for restoring purchases on another install.
//
// "request" is made by the client once per purchase and sent again on every
// retry: a request id already answered gets the same receipt back, so a
// retry after a lost answer never buys twice. A non-consumable product the
// user already owns is not bought again; its receipt is the answer.
#include "routes/route_groups.h"

#include "log.h"
#include "store_checkout.h"

#include <algorithm>
#include <memory>
#include <regex>

namespace OnlineService {

namespace {

// These texts are stored with products and copied into signed payloads. If kNonConsumable changed,
// products stored under the old text would no longer match the ownership test in Purchase and
// could be bought twice.
constexpr const char* kConsumable = "consumable";
constexpr const char* kNonConsumable = "non_consumable";

// regex_match needs the whole string to fit, so an empty id, one of 129 characters or one with a
// slash fails.
bool IsProductId(const std::string& id) {
    static const std::regex pattern("[A-Za-z0-9._-]{1,128}");
    return std::regex_match(id, pattern);
}

// Unlike a product id, a request id may hold no dot and needs at least 8 characters; a missing one
// arrives as "" and fails here.
bool IsRequestId(const std::string& id) {
    static const std::regex pattern("[A-Za-z0-9_-]{8,64}");
    return std::regex_match(id, pattern);
}

// Decimal text with up to four places, as a price list writes it.
bool IsPrice(const std::string& price) {
    // "0" and "1.99" pass; ".99", "1." and "1.99999" do not. The price stays text throughout, so
    // it is never rounded.
    static const std::regex pattern("[0-9]{1,9}(\\.[0-9]{1,4})?");
    return std::regex_match(price, pattern);
}

bool IsCurrency(const std::string& code) {
    static const std::regex pattern("[A-Z]{3}");
    return std::regex_match(code, pattern);
}

Json ProductJson(const StoreProduct& p) {
    return Json{{"id", p.id}, {"kind", p.kind}, {"price", p.price}, {"currency", p.currency}, {"title", p.title}};
}

// The payload goes out as the stored string, not as nested JSON, because the signature covers
// exactly those bytes and writing the object out anew could change them.
Json ReceiptJson(const StoredReceipt& r) {
    return Json{{"id", r.id}, {"payload", r.payload}, {"signature", r.signature}};
}

// The id comes from the path; an "id" in the body is not read. Missing members become "", which
// the checks refuse for kind, price and currency, while an empty title is accepted.
StoreProduct ProductFromBody(const std::string& id, const Json& body) {
    StoreProduct product;
    product.id = id;
    product.kind = StringMember(body, "kind").value_or("");
    product.price = StringMember(body, "price").value_or("");
    product.currency = StringMember(body, "currency").value_or("");
    product.title = StringMember(body, "title").value_or("");
    if (product.kind != kConsumable && product.kind != kNonConsumable) {
        throw Refusal{400, R"(kind must be "consumable" or "non_consumable")", "operator"};
    }
    if (!IsPrice(product.price) || !IsCurrency(product.currency)) {
        throw Refusal{400, R"(expected "price": "1.99" and "currency": "USD")", "operator"};
    }
    // The size is in bytes, so a title of two-byte UTF-8 letters reaches the limit at 100 letters.
    if (product.title.size() > 200) {
        throw Refusal{400, "title longer than 200 bytes", "operator"};
    }
    return product;
}

std::string ProductIdOf(const HttpRequest& req) {
    if (!IsProductId(req.capture)) {
        throw Refusal{400, "a product id is 1-128 of A-Z a-z 0-9 . _ -", "operator"};
    }
    return req.capture;
}

// Builds and signs a receipt but does not store it; the caller inserts it in its own transaction.
// The mode is kept only inside the payload.
StoredReceipt Issue(const TokenSigner& signer, const StoreProduct& product, const std::string& uid,
                    const std::string& request, const std::string& mode) {
    StoredReceipt receipt;
    receipt.id = RandomId(16);
    receipt.uid = uid;
    receipt.product = product.id;
    receipt.request = request;
    receipt.issued = Now();
    receipt.payload = Json{{"receipt", receipt.id},   {"uid", uid},
                           {"product", product.id},   {"kind", product.kind},
                           {"price", product.price},  {"currency", product.currency},
                           {"request", request},      {"issued", receipt.issued},
                           {"mode", mode}}
                          .dump();
    // Signs the dumped text itself, so the payload must not be altered or dumped again after this
    // step.
    receipt.signature = signer.Sign(receipt.payload);
    return receipt;
}

// Answers from an earlier receipt where it can and charges only when none fits: first by request
// id, then by ownership, and last through Checkout.
void Purchase(RouteContext& context, const TokenSigner* signer, const HttpRequest& req, HttpResponse& res) {
    // The router's write check has already counted this against the user's writes.
    const Caller caller = context.Require(req, Role::User);
    // The signer is null when no receipt key is set. This comes before the body is read, so even a
    // retry of an answered purchase gets 503, while GET /store/receipts needs no signer and still
    // works.
    if (!signer) {
        throw Refusal{503, "the store is closed: no receipt key is set", Describe(caller)};
    }
    const Json body = ParseObjectBody(req);
    const std::string productId = StringMember(body, "product").value_or("");
    const std::string request = StringMember(body, "request").value_or("");
    if (!IsProductId(productId) || !IsRequestId(request)) {
        throw Refusal{400, R"(expected {"product": "<id>", "request": "<8-64 of A-Z a-z 0-9 _ ->"})", Describe(caller)};
    }
    // Both are filled in by the transaction callback, which returns nothing itself; issued stays
    // false on its two early returns.
    StoredReceipt answer;
    bool issued = false;
    context.store.Write({"store_receipts/" + caller.uid}, [&](StoreTxn& txn) {
        const std::vector<StoredReceipt> owned = txn.ReceiptsOf(caller.uid);
        // Only this user's receipts are searched, so equal request ids from two users do not
        // clash. Searching before the product lookup lets a retry succeed even when the product
        // has been removed since.
        const auto replay = std::find_if(owned.begin(), owned.end(), [&](const StoredReceipt& r) { return r.request == request; });
        if (replay != owned.end()) {
            // If a request id bought "hat" and comes back with "gems", handing over the "hat"
            // receipt would mislead the client, so it gets 409.
            if (replay->product != productId) {
                throw Refusal{409, "this request id was used for another product", Describe(caller)};
            }
            answer = *replay;
            return;
        }
        const std::vector<StoreProduct> products = txn.Products();
        const auto product = std::find_if(products.begin(), products.end(), [&](const StoreProduct& p) { return p.id == productId; });
        if (product == products.end()) {
            throw Refusal{404, "no such product", Describe(caller)};
        }
        // The receipt found here carries the request id of the first purchase, not the one just
        // sent. Consumables skip this test, so each new request id buys them again.
        if (product->kind == kNonConsumable) {
            const auto had = std::find_if(owned.begin(), owned.end(), [&](const StoredReceipt& r) { return r.product == productId; });
            if (had != owned.end()) {
                answer = *had;
                return;
            }
        }
        // Comes after every lookup that can settle the request without payment. A declined
        // checkout throws before InsertReceipt, so no receipt ties up the request id and the
        // client may send it again.
        const CheckoutResult checkout = Checkout(*product, caller.uid);
        if (!checkout.approved) {
            throw Refusal{402, "payment declined: " + checkout.reason, Describe(caller)};
        }
        answer = Issue(*signer, *product, caller.uid, request, checkout.mode);
        txn.InsertReceipt(answer);
        issued = true;
    });
    // Waits until Write has returned, so a purchase whose write throws is not logged as issued.
    if (issued) {
        LogInfo("store: receipt {} for {} to user {}", answer.id, answer.product, caller.uid);
    }
    SendJson(res, Json{{"receipt", ReceiptJson(answer)}, {"new", issued}}.dump());
}

} // namespace

// Registers all the store's routes even without a receipt key; only buying is then refused, and
// the catalogue can still be read and edited.
void AddStoreRoutes(Router& router, RouteContext& context) {
    // Shared, because the purchase handler keeps its own copy and needs the signer after this
    // function has returned.
    std::shared_ptr<const TokenSigner> signer;
    if (!context.settings.receiptKey.empty()) {
        signer = std::make_shared<const TokenSigner>(context.settings.receiptKey);
    }
    router.Add("GET", "/store/products", [&context](const HttpRequest&, HttpResponse& res) {
        Json products = Json::array();
        context.store.Read([&](StoreTxn& txn) {
            for (const StoreProduct& p : txn.Products()) {
                products.push_back(ProductJson(p));
            }
        });
        SendJson(res, Json{{"products", products}, {"mode", "sandbox"}}.dump());
    });
    // The operator check runs before the id and body are parsed, so other callers are refused
    // without hearing what is wrong with their input.
    router.Add("PUT", "/store/products/*", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const StoreProduct product = ProductFromBody(ProductIdOf(req), ParseObjectBody(req));
        context.store.Write({}, [&](StoreTxn& txn) { txn.PutProduct(product); });
        LogInfo("store: product {} set to {} {}", product.id, product.currency, product.price);
        SendJson(res, ProductJson(product).dump());
    });
    router.Add("DELETE", "/store/products/*", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const std::string id = ProductIdOf(req);
        bool removed = false;
        // The result is carried out of the callback so that the refusal is thrown after the write
        // has ended; deleting the same id a second time gives 404.
        context.store.Write({}, [&](StoreTxn& txn) { removed = txn.RemoveProduct(id); });
        if (!removed) {
            throw Refusal{404, "no such product", "operator"};
        }
        SendJson(res, Json{{"removed", id}}.dump());
    });
    router.Add("POST", "/store/purchases", [&context, signer](const HttpRequest& req, HttpResponse& res) {
        Purchase(context, signer.get(), req, res);
    });
    router.Add("GET", "/store/receipts", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        Json receipts = Json::array();
        context.store.Read([&](StoreTxn& txn) {
            for (const StoredReceipt& r : txn.ReceiptsOf(caller.uid)) {
                receipts.push_back(ReceiptJson(r));
            }
        });
        SendJson(res, Json{{"receipts", receipts}}.dump());
    });
}

} // namespace OnlineService
