// The price texts of the store products as the shop popups show them: the
// store's "{currency} {price}", a fixed fallback while the store has none,
// and Korean won prices that some stores label as dollars shown as KRW.
#pragma once

#include <string>
#include <string_view>

namespace MetaGame::ShopPrices {

// The price of the product as shown; fallback when the store gives none.
// A price that contains marker (a dollar amount no dollar price reaches)
// has every "USD" replaced by "KRW".
std::string PriceText(const std::string& productId, std::string_view fallback, std::string_view marker);

// Algorithm 1's three products.
std::string CoinPack1();
std::string CoinPack2();
std::string NoAds();

} // namespace MetaGame::ShopPrices
