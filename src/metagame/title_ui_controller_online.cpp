// The title's online buttons: the inbox (mail button), the restore of the
// progress stored on the service, and the account popup.
#include "metagame/title_ui_controller.h"

#include <memory>

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/wl_user.h"
#include "messages/server_data.h"
#include "metagame/popup_account.h"
#include "metagame/popup_message_box.h"
#include "metagame/title_ui_controller_detail.h"
#include "platform/logger.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"

namespace MetaGame {

using namespace detail;
using VornUtil::ExtensionMethod;

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// True when a slot of the stored record is behind the same slot here: the
// restore would take the player back.
bool RecordIsBehind(const WLUser::UserJson& record) {
    const int stored[] = {record.step_1, record.step_2, record.step_3, record.step_4, record.step_5};
    const int local[] = {WLUser::LastPlayStep_1(), WLUser::LastPlayStep_2(), WLUser::LastPlayStep_3(),
                         WLUser::LastPlayStep_4(), WLUser::LastPlayStep_5()};
    for (int i = 0; i < 5; ++i) {
        if (stored[i] < local[i]) return true;
    }
    return false;
}

} // namespace

// --- the inbox ---

void UIController::OnClickMsg() {
    UIController* self = singleton;
    if (!self) return;
    App::SoundManager::PlayFX_BTN();
    // One read at a time: a second press while it runs changes nothing.
    if (self->IsRunning(self->loadMsgRoutine_)) return;
    self->loadMsgRoutine_ = self->StartRoutine(self->Co_LoadMsg());
}

Platform::Routine UIController::Co_LoadMsg() {
    if (App::AppCommon* app = AppObject()) app->ShowLoading();
    auto waiting = std::make_shared<bool>(true);
    App::Wordlace::FetchMessageData(
        [waiting](const Platform::DataSnapshot& snapshot) {
            if (auto* store = Server::Data::ServerData::singleton) store->Parse(snapshot);
            *waiting = false;
        },
        [waiting] { *waiting = false; });
    while (*waiting) co_await Platform::NextFrame{};
    // The expired ones leave the list here; the next start-up removes them on the service.
    if (auto* store = Server::Data::ServerData::singleton) store->RemoveExpiredMsg();
    if (App::AppCommon* app = AppObject()) app->HideLoading();
    if (auto* inbox = PopupManager::ShowPopup<PopupMessageBox>()) inbox->event_close = [] { Refresh(); };
}

// --- the restore ---

void UIController::OnClickServerSync() {
    UIController* self = singleton;
    auto* confirm = PopupManager::ShowPopup<PopupConfirm>();
    if (!self || !confirm) return;
    if (confirm->m_Title) confirm->m_Title->SetText(ExtensionMethod::Locale("SERVER_SYNC_TITLE"));
    std::string contents = ExtensionMethod::Locale("SERVER_SYNC_CONTENTS");
    ReplaceAll(contents, "\\r", "\n");
    if (const auto user = App::AppCommon::CurrentUserId()) {
        std::string id = *user;
        if (id.size() > 13) id.insert(13, "\n");
        contents += "\n\n" + id;
    }
    if (confirm->m_Contents) confirm->m_Contents->SetText(contents);
    SetText(confirm->m_Label_BtnLeft, ExtensionMethod::Locale("SERVER_SYNC_CANCEL"));
    SetText(confirm->m_Label_BtnRight, ExtensionMethod::Locale("SERVER_SYNC_OK"));
    confirm->event_left = [confirm] { confirm->OnClose(); };
    // The popup stays open during the read; its right event is spent by the first press.
    confirm->event_right = [self] {
        if (self->IsRunning(self->fetchUserRoutine_)) return;
        self->fetchUserRoutine_ = self->StartRoutine(self->Co_FetchUserData());
    };
}

Platform::Routine UIController::Co_FetchUserData() {
    struct Read {
        bool wait = true;
        std::optional<std::string> result;
    };
    auto read = std::make_shared<Read>();
    App::Wordlace::FetchUserData([read](std::optional<std::string> text) {
        read->result = std::move(text);
        read->wait = false;
    });
    while (read->wait) co_await Platform::NextFrame{};

    const std::optional<WLUser::UserJson> record =
        read->result ? WLUser::UserJson::ParseFromJson(*read->result) : std::nullopt;
    auto* confirm = PopupManager::GetPopup<PopupConfirm>();
    if (!record) {
        // Close the question only when it is still on top: a cancel already closed it.
        if (confirm && PopupManager::GetCurrentPopup() == confirm) PopupManager::HidePopup();
        if (auto* alert = PopupManager::ShowPopup<PopupAlert>()) {
            if (alert->m_Contents) alert->m_Contents->SetText(ExtensionMethod::Locale("SERVER_SYNC_ERROR"));
        }
        co_return;
    }
    confirm = PopupManager::ShowPopup<PopupConfirm>();
    if (!confirm) co_return;
    std::string info = ExtensionMethod::Locale("SERVER_SYNC_USER_INFO");
    ReplaceAll(info, "{coin}", std::to_string(record->cash));
    ReplaceAll(info, "{lv}", std::to_string(record->step_1));
    std::string contents = ExtensionMethod::Locale("SERVER_SYNC_CONFIRM") + "\n\n" + info;
    // Never replace newer progress here without saying so.
    if (RecordIsBehind(*record)) contents += "\n\n" + ExtensionMethod::Locale("SERVER_SYNC_OLDER");
    if (confirm->m_Contents) confirm->m_Contents->SetText(contents);
    confirm->event_left = [confirm] { confirm->OnClose(); };
    confirm->event_right = [confirm, text = *read->result] {
        WLUser::ParseFromJson(text);
        Debug::Log("The progress was restored from the online service");
        confirm->OnClose();
    };
}

// --- the account ---

void UIController::OnClickAccount() {
    App::SoundManager::PlayFX_BTN();
    PopupManager::ShowPopup<PopupAccount>();
}

} // namespace MetaGame
