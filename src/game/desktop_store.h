// The purchase service of the desktop: our own store on the online service
// (platform/store_purchases.h) when one is configured, with its purchase
// sheet in the game's language. Without a service, or without the setting
// "store_receipt_key", the store reports itself unavailable.
#pragma once

#include "platform/purchase_sheet.h"
#include "platform/purchases.h"

namespace App {

// What the purchase sheet says of a product, in the current language.
Platform::PurchaseSheetContent DescribeForSheet(const Platform::Product& product);

// The store reaches the service that is current when it sends.
void InstallDesktopStore();
void ShutDownDesktopStore();

} // namespace App
