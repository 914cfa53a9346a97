#include "app/wordlace.h"

#include <fmt/format.h>

#include "app/ad_manager.h"
#include "app/iap_manager.h"
#include "app/title_screen.h"
#include "data/database.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "platform/analytics.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/notifications.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "puzzle/ingame_ui_controller.h"
#include "puzzle/wl_sound_manager.h"

namespace App {

using Server::Static::GameSystems;
using Statics::Systems;

namespace {
TitleScreen*& Title() {
    static TitleScreen* title = nullptr;
    return title;
}
std::optional<AppCommon::ELanguage>& StartLanguage() {
    static std::optional<AppCommon::ELanguage> language;
    return language;
}
std::function<void()>& FirstScreen() {
    static std::function<void()> show;
    return show;
}
// The wait of the start-up steps: until a completion clears the flag.
Platform::WaitWhile WhileSet(const std::shared_ptr<bool>& flag) {
    return Platform::WaitWhile{[flag] { return *flag; }};
}

} // namespace

Wordlace::Wordlace() = default;
Wordlace::~Wordlace() = default;

Wordlace* Wordlace::Create() {
    Platform::Node* node = Platform::Scene::Root().AddChild("Wordlace");
    return node->AddComponent<Wordlace>();
}

std::string Wordlace::DATABASE_URL() { return Platform::Settings::GetOr("database_url", ""); }

void Wordlace::SetTitleScreen(TitleScreen* title) { Title() = title; }
TitleScreen* Wordlace::titleScreen() { return Title(); }
void Wordlace::SetFirstScreen(std::function<void()> show) { FirstScreen() = std::move(show); }
void Wordlace::SetStartLanguage(std::optional<ELanguage> language) { StartLanguage() = language; }

// --- hooks ---

void Wordlace::Init() {
    ShowLoading();
    InitSystem();
    SetInstance(this);
    // Every start is in Korean, whatever was stored or mapped.
    SetLanguage(ELanguage::Ko);
    if (StartLanguage()) SetLanguage(*StartLanguage());
    SoundManager::Init();
    WLSoundManager::AssignClipID();
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
    if (!Database::singleton) {
        database_ = std::make_unique<WLDatabase>();
        database_->Awake();
    }
    Database::Load([this](bool isSuccess) { StartInitProcess(isSuccess); });
}

bool Wordlace::IsIngamePlaying() { return InGame::UIController::IsIngamePlaying(); }
void Wordlace::ShowIngamePause() { InGame::UIController::RevertUserAction(); }

void Wordlace::CloseLoading() { HideLoading(); }

void Wordlace::ShowAdBanner() {
    if (IsNoADS()) return;
    AdManager::RequestBanner(Systems::Get(Systems::ID::AD_ID_BANNER_AOS), Platform::AdPosition::Top);
}

void Wordlace::ShowLoading() {
    if (Title()) Title()->ShowLoading();
}

void Wordlace::HideLoading() {
    if (Title()) Title()->HideLoading();
}

void Wordlace::RefreshText() { InGame::UIController::RefreshText(); }

void Wordlace::ShowTitle() {
    if (Title()) {
        Title()->ShowTitle();
    } else if (FirstScreen()) {
        FirstScreen()();
    }
}

// --- start-up ---

void Wordlace::StartInitProcess(bool) { StartRoutine(Co_InitProcess()); }

Platform::Routine Wordlace::Co_InitProcess() {
    HideLoading();
    SendEvent("funnel_init_1");
    ShowTitle();
    StartRoutine(Co_InitializeCloud());
    SendEvent("funnel_init_2");
    co_await Co_InitializeAds();
    SendEvent("funnel_init_3");
    co_await Co_InitializeIap();
    SendEvent("funnel_init_4");
    SetLocalNotification();
    SendEvent("funnel_init_5");
    Cloud_RegistMessage(nullptr);
    SendEvent("funnel_init_6");
}

Platform::Routine Wordlace::Co_InitializeAds() {
    InitAdManager();
    co_await Platform::NextFrame{};
    ShowAdBanner();
    co_await Platform::NextFrame{};
}

Platform::Routine Wordlace::Co_InitializeIap() {
    auto waiting = std::make_shared<bool>(true);
    IapManager::Init(
        [this, waiting](bool result) {
            if (result) CheckInApp();
            *waiting = false;
        },
        {GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1), GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_2)},
        {Systems::Get(Systems::ID::INAPP_ID_NO_ADS)});
    // No time limit: without an answer the later steps never run.
    co_await WhileSet(waiting);
}

Platform::Routine Wordlace::Co_InitializeCloud() {
    auto waiting = std::make_shared<bool>(true);
    // Only an available service ends this wait; otherwise the routine stays here.
    Cloud_Init([waiting](bool result) {
        if (result) *waiting = false;
    });
    co_await WhileSet(waiting);

    SendEvent("funnel_init_1-1");
    *waiting = true;
    Cloud_LoginAnonymous([waiting](bool) { *waiting = false; });
    co_await WhileSet(waiting);

    SendEvent("funnel_init_1-2");
    *waiting = true;
    FetchMessageData(
        [waiting](const Platform::DataSnapshot& snapshot) {
            if (parseMessages) parseMessages(snapshot);
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        },
        [waiting] {
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        });
    co_await WhileSet(waiting);

    SendEvent("funnel_init_1-3");
    const std::vector<std::string> expired = removeExpiredMessages ? removeExpiredMessages() : std::vector<std::string>{};
    for (const std::string& id : expired) {
        *waiting = true;
        DeleteMessageData(id, [waiting](bool) { *waiting = false; });
        co_await WhileSet(waiting);
    }

    SendEvent("funnel_init_1-4");
    if (Title()) Title()->Refresh();
}

// --- notifications ---


void Wordlace::SetLocalNotification() {
    Platform::Notifications::Current().ClearShown();
    CancelAllLocalNotification();
    const Platform::DateTime base = Platform::LocalClock::Today().AddHours(12);
    const std::string title = VornUtil::ExtensionMethod::Locale("LOCAL_NOTIFICATION_TITLE");
    const int n = WLUser::LastPlayStep_1() + 2;
    const auto questions = GetLastQuestion(fmt::format("season1_5x5_{0}", n));
    if (!questions || questions->empty()) return;
    static constexpr int kDays[] = {1, 2, 3, 4, 5, 6, 7, 10, 17};
    for (size_t i = 0; i < questions->size() && i < std::size(kDays); ++i) {
        RegistLocalNotification(static_cast<int>(i) + 1, title, (*questions)[i], base.AddDays(kDays[i]));
    }
}

// --- online services of the game ---

void Wordlace::FetchUserData(std::function<void(std::optional<std::string>)> callback) {
    const auto user = CurrentUserId();
    if (!user) {
        if (callback) callback(std::string());
        return;
    }
    AppCommon* app = AppCommon::instance();
    if (!app) {
        if (callback) callback(std::string());
        return;
    }
    app->Cloud_FetchDataBase(
        [callback](const Platform::DataSnapshot& snapshot) {
            if (callback) callback(snapshot.rawJson);
        },
        [callback] {
            if (callback) callback(std::string());
        },
        DATABASE_URL(), "users/" + *user);
}

void Wordlace::FetchMessageData(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                std::function<void()> onFail) {
    Debug::Log("FetchMessageData");
    const auto user = CurrentUserId();
    AppCommon* app = AppCommon::instance();
    if (!user || !app) {
        if (onFail) onFail();
        return;
    }
    Debug::LogError("messages/" + *user);
    app->Cloud_FetchDataBase(std::move(onComplete), std::move(onFail), DATABASE_URL(), "messages/" + *user);
}

void Wordlace::DeleteMessageData(const std::string& msgID, CALLBACK_BOOLEAN callback) {
    const auto user = CurrentUserId();
    AppCommon* app = AppCommon::instance();
    if (!user || !app) {
        if (callback) callback(false);
        return;
    }
    app->Cloud_RemoveDataBase(std::move(callback), DATABASE_URL(), fmt::format("messages/{0}/{1}", *user, msgID));
}

// --- analytics ---

void Wordlace::Analytics_Report() {
    if (IsCloudAvailable()) Platform::Analytics::Current().LogEvent("report_map");
}

void Wordlace::Analytics_UseItemHint(const std::string& fileName) {
    if (IsCloudAvailable()) Platform::Analytics::Current().LogEvent("item_hint_use", {{"stage", fileName}});
}

} // namespace App
