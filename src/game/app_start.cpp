/*
 * Takes the start options to a created application object in one pass, stopping with false at the
 * first step that fails. StartGame checks the stage name before it touches anything, then
 * registers controllers, picks the online services and the adverts that draw on them, and only
 * then builds scenes and popups. Once the nodes exist it moves parts of the HUD and hands over the
 * callbacks for the first screen, with the creation of the application object last. The services
 * live in function statics, because the platform is given plain pointers to them.
 */
#include "game/app_start.h"

#include "app/wordlace.h"
#include "game/dev_stage.h"
#include "game/storage_notice.h"
#include "messages/server_data.h"
#include "metagame/title_popups.h"
#include "metagame/title_ui_controller.h"
#include "metagame/top_hud.h"
#include "platform/frame_clock.h"
#include "platform/hosted_game_services.h"
#include "platform/hosted_online_services.h"
#include "platform/house_ad_catalogue.h"
#include "platform/house_advertising.h"
#include "platform/link_opener.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/server_ad_source.h"
#include "puzzle/board.h"
#include "puzzle/clue_list.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_manager.h"
#include "ui/widget_controllers.h"

namespace App {
namespace {

// The static flag makes a second StartGame in the same process skip the registrations. It is set
// before they run, so a call that broke off halfway would not be repeated either.
void RegisterControllers() {
    static bool done = false;
    if (done) return;
    done = true;
    Base::RegisterControllers();
    RegisterWidgetControllers();
    RegisterPopupControllers();
    InGame::UIController::RegisterController();
    InGame::ClueList::RegisterController();
    MetaGame::TopHud::RegisterController();
    MetaGame::UIController::RegisterController();
    MetaGame::RegisterClearPopupControllers();
    MetaGame::RegisterOnlinePopupControllers();
    MetaGame::RegisterKeyPopupControllers();
    MetaGame::RegisterShopPopupControllers();
    MetaGame::RegisterOptionPopupControllers();
}

// Our online service, and the game services over it, when an address is set;
// without one the game plays offline (the stand-ins answer that the services
// are unavailable).
Platform::HostedOnlineServices* StartOnlineServices() {
    static std::unique_ptr<Platform::HostedOnlineServices> services;
    static std::unique_ptr<Platform::HostedGameServices> gameServices;
    const std::string url = Wordlace::DATABASE_URL();
    // Covers two cases: with no address the pointer is still null, which tells StartAdvertising to
    // use the catalogue alone, and on a later call the existing services are returned unchanged.
    if (url.empty() || services) return services.get();
    const std::string dir = Platform::Paths::DataDir();
    Platform::Paths::EnsureDir(dir);
    services = std::make_unique<Platform::HostedOnlineServices>(
        Platform::HostedOnlineServices::Options{url, dir + "/online_account.json"});
    Platform::OnlineServices::SetCurrent(services.get());
    // Built on a reference to the services object, so that object must live longer. Statics are
    // destroyed in reverse order, and this one is declared second, so it goes first.
    gameServices = std::make_unique<Platform::HostedGameServices>(*services);
    Platform::GameServices::SetCurrent(gameServices.get());
    return services.get();
}

// House adverts from our online service when there is one (the shipped
// catalogue stands in while it cannot be reached), else from the catalogue.
// After the online services, so that they outlive the adverts' loads.
void StartAdvertising(Platform::HostedOnlineServices* services) {
    // The declaration order matters at exit: the advertising refers to its source, and the server
    // source refers to the catalogue, so each is destroyed before what it uses.
    static Platform::HouseAdCatalogue catalogue;
    static std::unique_ptr<Platform::ServerAdSource> server;
    static std::unique_ptr<Platform::HouseAdvertising> advertising;
    if (!advertising) {
        Platform::AdCreativeSource* source = &catalogue;
        // The choice is made on the first call only; later calls just make the same advertising
        // current again.
        if (services) {
            server = std::make_unique<Platform::ServerAdSource>(
                Platform::ServerAdSource::Options{Wordlace::DATABASE_URL(), [services] { return services->IdToken(); },
                                                  Platform::Paths::CacheDir() + "/ads"},
                catalogue);
            source = server.get();
        }
        advertising = std::make_unique<Platform::HouseAdvertising>(*source);
    }
    Platform::Advertising::SetCurrent(advertising.get());
}

// A scene file that cannot be loaded gives a null pointer, and the && then returns false without
// instantiating anything.
bool Build(const std::string& scene) {
    std::unique_ptr<Platform::SceneFile> file = Platform::SceneFile::Load("scenes/" + scene);
    return file && file->Instantiate(Platform::Scene::Root());
}

} // namespace

bool StartGame(const StartOptions& options) {
    int size = 5, stage = 1;
    if (!options.stage.empty() && !DevStage::Parse(options.stage, size, stage)) {
        Debug::LogErrorf("No stage '{}': a stage is SIZExSIZE_N, SIZE 5, 7, 9, 10 or 11 and N 1 to 250",
                         options.stage);
        return false;
    }
    // Cleared first, so that a language left by an earlier start does not carry over when the
    // option is empty.
    Wordlace::SetStartLanguage(std::nullopt);
    if (!options.language.empty()) Wordlace::SetStartLanguage(AppCommon::LanguageFromTag(options.language));
    if (options.window) {
        // Static because its address is handed to the platform and has to stay valid after
        // StartGame returns.
        static Platform::XdgLinkOpener opener;
        Platform::LinkOpener::SetCurrent(&opener);
    }
    RegisterControllers();
    StartAdvertising(StartOnlineServices());
    // The title opens the game; a developer stage opens without it.
    if (!Build("ingame") || (options.stage.empty() && !Build("title")) || !Build("popups")) return false;
    // The || chain stops at the first popup group that fails, so the later groups are then not
    // built.
    if (!MetaGame::BuildClearPopups() || !MetaGame::BuildOnlinePopups() || !MetaGame::BuildKeyPopups() ||
        !MetaGame::BuildShopPopups() || !MetaGame::BuildOptionPopups()) {
        return false;
    }
    Server::Data::ServerData& messages = Server::Data::ServerData::Create();
    // The size is read at each call, so the count follows the list as it changes. The lambda holds
    // a reference, so the message data must outlive it.
    MetaGame::UIController::messageCount = [&messages] { return static_cast<int>(messages.messageList.size()); };
    // The coin count shows over the popups that cost or pay coins; the mission
    // banner belongs to the stage and stays under their dimming.
    if (Platform::Node* hud = Platform::Scene::Root().Find("Game/TopHud")) {
        // Looked up inside the HUD and moved out of it, since otherwise the banner would travel to
        // the root with the rest of the HUD.
        Platform::Node* mission = hud->Find("HudSafe/MissionArea");
        Platform::Node* stage = Platform::Scene::Root().Find("Game/InGame/Safe");
        if (mission && stage) mission->SetParent(stage);
        hud->SetParent(&Platform::Scene::Root());
    }
    // Hidden until DevStage::Play turns it on again for the stage it starts.
    InGame::UIController::SetVisible(false);
    Platform::FrameClock::MarkMainScreenLoaded();
    if (options.stage.empty()) {
        Wordlace::SetFirstScreen([] { DevStage::PlayAtProgress(); });
    } else {
        // Captured by value, because the callback outlives these locals. In the other branch size
        // and stage keep their defaults and are not used.
        Wordlace::SetFirstScreen([size, stage] { DevStage::Play(size, stage); });
    }
    Wordlace::SetAfterFirstScreen([] { ShowUnsavedProgressNotice(); });
    return Wordlace::Create() != nullptr;
}

} // namespace App
