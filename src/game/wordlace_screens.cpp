#include "app/wordlace.h"

#include "app/ad_manager.h"
#include "app/title_screen.h"
#include "data/database.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "puzzle/ingame_ui_controller.h"

namespace App {

Wordlace::Wordlace() = default;
Wordlace::~Wordlace() = default;

Wordlace* Wordlace::Create() {
    Platform::Node* node = Platform::Scene::Root().AddChild("Wordlace");
    return node->AddComponent<Wordlace>();
}

// --- hooks into the in-game screen ---

bool Wordlace::IsIngamePlaying() { return InGame::UIController::IsIngamePlaying(); }
void Wordlace::ShowIngamePause() { InGame::UIController::RevertUserAction(); }

// After a language change: the in-game texts, the title behind the popups
// and the adverts loaded in the old language.
void Wordlace::RefreshText() {
    InGame::UIController::RefreshText();
    if (TitleScreen* title = titleScreen()) title->Refresh();
    AdManager::ReloadForLanguage();
}

} // namespace App
