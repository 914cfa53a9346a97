/*
 * Provides a scene for trying out the alert and confirm popups by hand or by a driver. Awake
 * prepares sound, language and texts, loads the popups and connects the buttons; from then on each
 * click opens a popup or changes the language. The handlers placed on a popup write to the status
 * line, which shows which event was the last to arrive. RegisterPopupTestScene has to run before
 * the scene file is loaded, so that the controller's name is known.
 */
#include "metagame/popup_test_scene.h"

#include <string>

#include "app/app_common.h"
#include "data/database.h"
#include "data/extension_method.h"
#include "platform/button.h"
#include "platform/demo_scene.h"
#include "platform/input.h"
#include "platform/scene_file.h"
#include "platform/text.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"
#include "ui/widget_controllers.h"
#include "ui/wl_sound_manager.h"

namespace {

using App::AppCommon;
using VornUtil::ExtensionMethod;

// The fields are filled through the binder and may stay null if the scene has no such node, which
// is why Wire and Status check before use.
class PopupTestScene : public Platform::Behaviour {
public:
    explicit PopupTestScene(Platform::SceneBinder& binder) {
        BIND_FIELD(binder, m_Status);
        BIND_FIELD(binder, OnShowAlert);
        BIND_FIELD(binder, OnShowConfirm);
        BIND_FIELD(binder, OnKorean);
        BIND_FIELD(binder, OnThai);
        BIND_FIELD(binder, OnEnglish);
    }

protected:
    // Sound, language and database come before the popups and the buttons, so that they are set up
    // by the time a click can open a popup. The scene always starts in Korean.
    void Awake() override {
        App::SoundManager::Init();
        WLSoundManager::AssignClipID();
        AppCommon::SetLanguage(AppCommon::ELanguage::Ko);
        database_.Awake();
        // The result is ignored: the scene comes up even when loading fails.
        App::Database::Load([](bool) {});
        // Above this scene, as the game's popups are above its screens.
        Platform::ShowSceneFile("popups");

        Wire(OnShowAlert, [this] { ShowAlert(); });
        Wire(OnShowConfirm, [this] { ShowConfirm(); });
        // The language buttons only switch the language. ShowAlert and ShowConfirm look up their
        // texts on opening, so the change is seen the next time one is opened.
        Wire(OnKorean, [] { AppCommon::SetLanguage(AppCommon::ELanguage::Ko); });
        Wire(OnThai, [] { AppCommon::SetLanguage(AppCommon::ELanguage::Th); });
        Wire(OnEnglish, [] { AppCommon::SetLanguage(AppCommon::ELanguage::En); });
    }

    void Update() override {
        const bool back = Platform::Input::BackKeyDown() || Platform::Input::GetKeyDown(Platform::KeyCode::Backspace);
        // The count is checked first, as there is no current popup to close when none is open. One
        // press closes one popup: with the alert above the confirm, the first press closes the
        // alert and the second the confirm.
        if (back && PopupManager::GetPopupCount() > 0) PopupManager::GetCurrentPopup()->OnClose();
    }

private:
    static void Wire(Platform::Button* button, std::function<void()> handler) {
        if (button) button->onClick.AddListener(std::move(handler));
    }
    static void SetLabel(Platform::Text* label, const std::string& key) {
        if (label) label->SetText(ExtensionMethod::Locale(key));
    }
    void Status(const std::string& text) {
        if (m_Status) m_Status->SetText(text);
    }

    // The handlers are assigned, not added, on each opening, so opening the alert repeatedly does
    // not pile them up.
    void ShowAlert() {
        PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
        if (!alert) return;
        SetLabel(alert->m_Title, "SERVER_SYNC_TITLE");
        SetLabel(alert->m_Contents, "SERVER_SYNC_ERROR");
        SetLabel(alert->m_Label_BtnOK, "DAILYBONUS_OK");
        alert->event_ok = [this] { Status("alert: ok"); };
        alert->event_close = [this] { Status("alert: close"); };
    }

    void ShowConfirm() {
        PopupConfirm* confirm = PopupManager::ShowPopup<PopupConfirm>();
        if (!confirm) return;
        SetLabel(confirm->m_Title, "SERVER_SYNC_TITLE");
        SetLabel(confirm->m_Contents, "SERVER_SYNC_CONFIRM");
        SetLabel(confirm->m_Label_BtnLeft, "SERVER_SYNC_CANCEL");
        SetLabel(confirm->m_Label_BtnRight, "SERVER_SYNC_OK");
        // Left cancels through the popup's own close; right opens the alert on top.
        confirm->event_left = [this, confirm] {
            Status("confirm: left");
            confirm->OnClose();
        };
        // The confirm is not closed here, so it is still there once the alert above it is gone.
        confirm->event_right = [this] {
            Status("confirm: right");
            ShowAlert();
        };
        confirm->event_close = [this] { Status("confirm: close"); };
    }

    // A plain member, not a component on a node, so this class calls its Awake itself, before the
    // load starts.
    WLDatabase database_;
    Platform::Text* m_Status = nullptr;
    Platform::Button* OnShowAlert = nullptr;
    Platform::Button* OnShowConfirm = nullptr;
    Platform::Button* OnKorean = nullptr;
    Platform::Button* OnThai = nullptr;
    Platform::Button* OnEnglish = nullptr;
};

} // namespace

// The widget and popup controllers are registered along with the scene's own, because Awake also
// loads the popups scene, which needs them.
void RegisterPopupTestScene() {
    RegisterWidgetControllers();
    RegisterPopupControllers();
    Platform::SceneFile::RegisterController("PopupTestScene", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<PopupTestScene>(binder);
    });
}
