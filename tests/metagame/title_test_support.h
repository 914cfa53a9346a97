// The whole game in-process, started at the title (the real start-up with
// the shipped tables), for the title and stage-clear tests; plus a stand-in
// for the online services that records the profile uploads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/extension_method.h"
#include "game/app_test_support.h"
#include "metagame/title_ui_controller.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "ui/popup_manager.h"

namespace TitleTest {

using MetaGame::UIController;

// Online services with a signed-in player; every database write is kept.
struct RecordingUploads : Platform::UnavailableOnlineServices {
    std::vector<std::pair<std::string, std::string>> writes;  // path, json
    std::optional<std::string> CurrentUserId() const override { return "player-1"; }
    void SetRawJson(const std::string& path, const std::string& json, TaskCallback done) override {
        writes.emplace_back(path, json);
        if (done) done(Platform::TaskResult::Done());
    }
};

class TitleFixture : public AppTest::AppFixture {
protected:
    // The real start-up without a developer stage: it ends on the title.
    void StartTitle() {
        ASSERT_TRUE(App::StartGame({"", "", false}));
        Frames(4);
        ASSERT_NE(UIController::singleton, nullptr);
    }

    // A screen of this size in place of the small one (720x1280: the whole design screen).
    void UseScreen(int width = 720, int height = 1280) {
        backend_.reset();  // the old one's going would take the new one's frame hooks with it
        backend_ = Platform::HeadlessBackend::Create(width, height);
        ASSERT_NE(backend_, nullptr);
    }
    static Platform::Node* Named(const std::string& name) { return Platform::Scene::Root().FindDescendant(name); }
    static bool Active(const std::string& name) {
        Platform::Node* node = Named(name);
        return node && node->activeInHierarchy();
    }
    static UIController& Title() { return *UIController::singleton; }
    // The shown post: New, Played, CountDown, CommingSoon (or "none").
    std::string PostMode() const {
        UIController& t = Title();
        auto shown = [](const std::vector<Platform::Node*>& group, size_t i) {
            return i < group.size() && group[i]->activeSelf();
        };
        if (shown(t.m_PostOnImgs, 0)) return "New";
        if (shown(t.m_PostOn2Imgs, 0)) return "Played";
        if (!shown(t.m_PostOffImgs, 0)) return "none";
        if (shown(t.m_PostOffImgs, 1)) return "CountDown";
        const bool soon = t.m_RemaindTime && t.m_RemaindTime->text() == VornUtil::ExtensionMethod::Locale("MAIN_COMMING_SOON");
        return soon ? "CommingSoon" : "CountDown/no paid play";
    }
    static void Clock(const Platform::DateTime& now) { Platform::LocalClock::SetNow(now, true); }

    // Hides every popup (at most ten), then lets the hide animations end.
    void CloseAllPopups() {
        for (int guard = 0; PopupManager::GetPopupCount() > 0 && guard < 10; ++guard) PopupManager::HidePopup();
        Frames(30);
    }
};

// The title on the full 720x1280 screen, for tests that judge the layout as a
// player sees it; the player last played the day before.
class FullScreenTitleFixture : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        backend_.reset(); // the old one's going would take the new one's frame hooks with it
        backend_ = Platform::HeadlessBackend::Create(720, 1280);
        ASSERT_NE(backend_, nullptr);
        StartTitle();
        WLUser::SetLastPlayTime(Platform::DateTime{2026, 12, 22, 9, 0, 0});
    }
};

} // namespace TitleTest
