/*
 * Gives the shop its price texts: one shared routine cleans up the store's answer, and each
 * product supplies its id, its fallback and its marker.
 */
#include "metagame/shop_prices.h"

#include "app/iap_manager.h"
#include "data/keyed_settings.h"

namespace MetaGame::ShopPrices {

using Server::Static::GameSystems;
using Statics::Systems;

std::string PriceText(const std::string& productId, std::string_view fallback, std::string_view marker) {
    const std::optional<std::string> price = App::IapManager::GetProductPrice(productId);
    // A product the store lists without a price gives only the blank between the two.
    if (!price || price->find_first_not_of(' ') == std::string::npos) return std::string(fallback);
    std::string text = *price;
    if (text.find(marker) == std::string::npos) return text;
    // With the marker "USD 2,", a price of "USD 2,500" becomes "KRW 2,500", while "USD 1.99" lacks
    // the marker and has already been returned unchanged. The search continues behind the three
    // letters just written.
    for (size_t at = text.find("USD"); at != std::string::npos; at = text.find("USD", at + 3)) text.replace(at, 3, "KRW");
    return text;
}

std::string CoinPack1() {
    // The comma in the marker matters: it matches a thousands separator, so "USD 2.49" would still
    // count as dollars.
    return PriceText(GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1), "USD 1.99", "USD 2,");
}

std::string CoinPack2() {
    return PriceText(GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_2), "USD 4.99", "USD 5,");
}

std::string NoAds() { return PriceText(Systems::Get(Systems::ID::INAPP_ID_NO_ADS), "USD 2.99", "USD 3,"); }

} // namespace MetaGame::ShopPrices
