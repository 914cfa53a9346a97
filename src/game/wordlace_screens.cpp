#include "app/wordlace.h"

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

void Wordlace::RefreshText() { InGame::UIController::RefreshText(); }

} // namespace App
