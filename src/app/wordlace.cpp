/*
 * Runs the staged start-up and forwards screen requests to the registered title. Init prepares
 * language, sound and tables; the end of the table load starts Co_InitProcess, which shows the
 * first screen before it waits for adverts and then purchases. The title pointer, start language
 * and screen hooks are function-local statics, so they can be set before the application object
 * exists.
 */
#include "app/wordlace.h"

#include "app/title_screen.h"
#include "data/database.h"
#include "ui/wl_sound_manager.h"

namespace App {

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
std::function<void()>& AfterFirstScreen() {
    static std::function<void()> then;
    return then;
}
} // namespace

// The pointer is kept without ownership, so a title that goes away has to be replaced or set to
// null here first.
void Wordlace::SetTitleScreen(TitleScreen* title) { Title() = title; }
TitleScreen* Wordlace::titleScreen() { return Title(); }
void Wordlace::SetFirstScreen(std::function<void()> show) { FirstScreen() = std::move(show); }
void Wordlace::SetAfterFirstScreen(std::function<void()> then) { AfterFirstScreen() = std::move(then); }
void Wordlace::SetStartLanguage(std::optional<ELanguage> language) { StartLanguage() = language; }

// --- hooks ---

void Wordlace::Init() {
    ShowLoading();
    InitSystem();
    SetInstance(this);
    // InitSystem chose the stored language (the system's on a first start);
    // a start option replaces it for this run only, so the choice stays stored.
    if (StartLanguage()) AppFacts::SetLanguage(*StartLanguage());
    SoundManager::Init();
    WLSoundManager::AssignClipID();
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
    // An existing database is reused; otherwise this object owns the one it creates.
    if (!Database::singleton) {
        database_ = std::make_unique<WLDatabase>();
        database_->Awake();
    }
    Database::Load([this](bool isSuccess) { StartInitProcess(isSuccess); });
}

void Wordlace::CloseLoading() { HideLoading(); }

void Wordlace::ShowLoading() {
    if (Title()) Title()->ShowLoading();
}

void Wordlace::HideLoading() {
    if (Title()) Title()->HideLoading();
}

void Wordlace::ShowTitle() {
    // A registered title takes precedence over the first-screen hook. With neither, nothing is
    // shown.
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
    if (AfterFirstScreen()) AfterFirstScreen()();
    // Started without co_await, so the cloud set-up does not hold back the adverts and purchases
    // below.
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

} // namespace App
