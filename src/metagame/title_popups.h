// The popups of the daily flow (stage clear, clear reward, reward alert):
// their scene-file controllers, and building them from scenes/popups_clear
// under the popup manager. Build them before the first popup is shown, since
// the manager lists its popup kinds once.
#pragma once

namespace MetaGame {

void RegisterClearPopupControllers();
// False (logged) when there is no popup manager or the scene cannot be read.
bool BuildClearPopups();

// The inbox, the account, the statistics and the rankings popups, from scenes/popups_online.
void RegisterOnlinePopupControllers();
bool BuildOnlinePopups();

// The list of keys (PopupShortcuts), from scenes/popups_keys.
void RegisterKeyPopupControllers();
bool BuildKeyPopups();

// The cash shop, the hint purchase, the ads removal and the native advert, from scenes/popups_shop.
void RegisterShopPopupControllers();
bool BuildShopPopups();

// The option, language and stage-viewer popups, from scenes/popups_option.
void RegisterOptionPopupControllers();
bool BuildOptionPopups();

} // namespace MetaGame
