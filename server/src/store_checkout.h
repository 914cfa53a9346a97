// The payment step of a store purchase, run before a receipt is issued.
//
// Only the sandbox is built: every purchase is approved without taking any
// money, and its receipt says "sandbox", as a store's test mode does. A
// payment provider plugs in here: charge the product's price to the user
// and answer approved only once the provider has confirmed the payment.
#pragma once

#include "storage.h"

#include <string>

namespace OnlineService {

struct CheckoutResult {
    bool approved = false;
    std::string mode;   // written into the receipt
    std::string reason; // why it was not approved
};

CheckoutResult Checkout(const StoreProduct& product, const std::string& uid);

} // namespace OnlineService
