// The purchase service of the desktop: our own store on the online service
// (platform/store_purchases.h) when one is configured, with its purchase
// sheet in the game's language. Without a service, or without the setting
// "store_receipt_key", the store reports itself unavailable.
#pragma once

namespace Platform {
class HostedOnlineServices;
}

namespace App {

// services: our online service, or none when there is no address.
void InstallDesktopStore(Platform::HostedOnlineServices* services);

} // namespace App
