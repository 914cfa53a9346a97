/*
 * Answers each purchase alike: both arguments are ignored, `reason` stays empty.
 */
#include "store_checkout.h"

namespace OnlineService {

CheckoutResult Checkout(const StoreProduct&, const std::string&) { return {true, "sandbox", ""}; }

} // namespace OnlineService
