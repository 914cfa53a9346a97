// What the start-up and the in-game screen need of the title screen: its
// loading overlay, showing it, and refreshing it. The title controller
// implements this and registers with Wordlace::SetTitleScreen when it is
// created; until then Wordlace opens the first stage itself (see
// Wordlace::SetFirstScreen).
#pragma once

namespace App {

class TitleScreen {
public:
    virtual ~TitleScreen() = default;
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;
    virtual void ShowTitle() = 0;
    // Recomputes what the title shows (new-message marker, prices, replays).
    virtual void Refresh() = 0;
    // Shows the top HUD with the coin count.
    virtual void ShowTopHud() {}
};

} // namespace App
