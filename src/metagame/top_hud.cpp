/*
 * Keeps the coin bar in step with the profile and runs the mission banner and the flying coins.
 * Awake publishes the object as singleton and hooks it to the profile and the engine, and
 * OnDestroy undoes that; Show, Refresh and the effect calls do nothing without a singleton. A coin
 * change arrives at Refresh, which compares it with prvCash and, while isShow holds, starts a
 * routine that counts the text over several frames. That routine and HideHud use the enabled flag
 * of m_Fx to settle which of them hides the bar.
 */
#include "metagame/top_hud.h"

#include <cmath>
#include <string>

#include "data/extension_method.h"
#include "data/wl_user.h"
#include "platform/button.h"
#include "platform/culture.h"
#include "platform/frame_clock.h"
#include "platform/image.h"
#include "platform/node.h"
#include "platform/safe_area.h"
#include "platform/scene_file.h"
#include "platform/text.h"
#include "platform/tween.h"
#include "puzzle/engine.h"
#include "ui/popup_manager.h"

namespace MetaGame {

using Platform::Vector2;

namespace {

constexpr const char* kHideHud = "HideHud";
// The mission banner at rest: its bottom edge 24 units above the mission area, under the
// report and exit buttons; it slides in from one screen width to the left.
constexpr float kMissionRestY = 24;
constexpr float kMissionSlideFrom = 720;

void Place(Platform::Node* node, Vector2 position) {
    if (node) node->SetAnchoredPosition(position);
}

void SetActive(Platform::Node* node, bool active) {
    if (node) node->SetActive(active);
}

} // namespace

TopHud::TopHud(Platform::SceneBinder& binder) {
    BIND_FIELD(binder, m_Obj);
    BIND_FIELD(binder, m_Cash);
    BIND_FIELD(binder, m_Fx);
    BIND_FIELD(binder, m_MissionG);
    BIND_FIELD(binder, m_MissionTitle);
    BIND_FIELD(binder, m_MissionDesc);
    BIND_FIELD(binder, m_MissionReward);
    BIND_FIELD(binder, m_MissionMark);
    BIND_FIELD(binder, m_ConGetFxObjs);
    BIND_FIELD(binder, mFxEndPivot);
    BIND_FIELD(binder, OnBuyCash);
}

void TopHud::Awake() {
    singleton = this;
    isShow = false;
    RegisterInvokable(kHideHud, [this] { HideHud(); });
    if (OnBuyCash) OnBuyCash->onClick.AddListener([] { OpenCashShop(); });
    // The enabled flag of m_Fx also tells HideHud that a change effect is running, so it has to
    // start off.
    if (m_Fx) m_Fx->SetEnabled(false);
    for (Platform::Node* coin : m_ConGetFxObjs) {
        if (auto* image = coin ? coin->GetComponent<Platform::Image>() : nullptr) image->SetEnabled(false);
    }
    SetActive(m_Obj, false);
    SetActive(m_MissionG, false);
    WLUser::hudRefresh = [] { Refresh(); };
    InGame::Engine::SetHud(&engineView_);
}

// When a newer HUD has taken over singleton, its hooks stay in place. Otherwise they must go,
// since the engine was given a pointer to engineView_, a member of this object.
void TopHud::OnDestroy() {
    if (singleton != this) return;
    singleton = nullptr;
    WLUser::hudRefresh = nullptr;
    InGame::Engine::SetHud(nullptr);
}

void TopHud::SetCashText(long long value) {
    if (m_Cash) m_Cash->SetText(Platform::Culture::FormatGrouped(value));
}

// A pending timed hide is cancelled, so an earlier Show(2) cannot cut this one short. A time of
// zero or less leaves the bar up until a hide is asked for.
void TopHud::Show(float time) {
    TopHud* hud = singleton;
    if (!hud) return;
    isShow = true;
    hud->SetCashText(WLUser::Cash());
    SetActive(hud->m_Obj, true);
    Place(hud->m_Obj, Platform::SafeArea::IsNotched() ? Vector2{14, -60} : Vector2{14, -30});
    hud->CancelInvoke(kHideHud);
    if (time > 0) hud->Invoke(kHideHud, time);
}

void TopHud::Hide() {
    if (singleton) singleton->HideHud();
}

void TopHud::HideHud() {
    isShow = false;
    // A running change effect hides the bar when it ends.
    if (!(m_Fx && m_Fx->enabled())) SetActive(m_Obj, false);
    SetActive(m_MissionG, false);
}

// prvCash moves on even while the bar is hidden, so a change made then gets no late effect. The
// first call has no earlier count and at most writes the number. Going from 100 to 130 starts an
// increase of 30; an equal count starts nothing.
void TopHud::Refresh() {
    TopHud* hud = singleton;
    if (!hud) return;
    const int cash = WLUser::Cash();
    if (isShow) {
        if (hud->prvCash == INT_MAX) {
            hud->SetCashText(cash);
        } else if (cash < hud->prvCash) {
            hud->StartRoutine(hud->ShowDecreaseFx(hud->prvCash - cash));
        } else if (cash > hud->prvCash) {
            hud->StartRoutine(hud->ShowIncreaseFx(cash - hud->prvCash));
        }
    }
    hud->prvCash = cash;
}

Platform::Routine TopHud::ShowIncreaseFx(int changeValue) { return Co_ChangeFx(changeValue, true); }
Platform::Routine TopHud::ShowDecreaseFx(int changeValue) { return Co_ChangeFx(changeValue, false); }

// p grows by twice the frame time, so the run takes about half a second. At p 0.5 a change from
// 100 to 130 shows 115, with the floating text halfway along its move and its fade.
Platform::Routine TopHud::Co_ChangeFx(int changeValue, bool increase) {
    // Runs up to its first wait inside Refresh, before prvCash moves on.
    const long long start = prvCash;
    const long long target = WLUser::Cash();
    const Vector2 from{0, 5};
    const Vector2 to = increase ? Vector2{0, 55} : Vector2{0, -45};
    const Platform::Color colour = increase ? kYellow : kRed;
    Platform::Color faded = colour;
    faded.a = 0.5f;
    float p = 0;
    if (m_Fx) {
        m_Fx->SetEnabled(true);
        m_Fx->SetText((increase ? "+" : "-") + Platform::Culture::FormatGrouped(changeValue));
    }
    while (p <= 1) {
        if (m_Fx) {
            m_Fx->node()->SetAnchoredPosition(Vector2::Lerp(from, to, p));
            m_Fx->SetColor(Platform::Color::Lerp(colour, faded, p));
        }
        SetCashText(static_cast<long long>(std::floor(static_cast<double>(start) + static_cast<double>(target - start) * p)));
        p += 2 * Platform::Time::deltaTime();
        co_await Platform::NextFrame{};
    }
    if (increase) co_await Platform::NextFrame{};
    if (m_Fx) m_Fx->SetEnabled(false);
    // The last pass can stop short of p 1, so the count is read anew and written exactly.
    SetCashText(WLUser::Cash());
    if (!isShow) SetActive(m_Obj, false);
}

void TopHud::ShowMissionFx(int reward, int min, bool isComplete) {
    TopHud* hud = singleton;
    if (!hud) return;
    // A slide still under way would go on moving the banner and hide it at its end, so it is
    // stopped before either form is set up.
    hud->StopRoutine(hud->missionRoutine_);
    const Platform::Color colour = isComplete ? kYellow : kWhite;
    if (isComplete) {
        SetActive(hud->m_MissionG, true);
        Place(hud->m_MissionG, Platform::SafeArea::IsNotched() ? Vector2{0, 0} : Vector2{0, 30});
    } else {
        hud->missionRoutine_ = hud->StartRoutine(hud->Co_ShowMission());
    }
    if (hud->m_MissionTitle) hud->m_MissionTitle->SetColor(colour);
    if (hud->m_MissionDesc) hud->m_MissionDesc->SetColor(colour);
    if (hud->m_MissionMark) hud->m_MissionMark->SetEnabled(isComplete);
    if (hud->m_MissionTitle) hud->m_MissionTitle->SetText(VornUtil::ExtensionMethod::Locale("MISSION_TITLE"));
    if (hud->m_MissionDesc) {
        std::string desc = VornUtil::ExtensionMethod::Locale("MISSION_CONTENTS");
        const std::string clock = fmt::format("{0:02}:{1:02}", min / 60, min % 60);
        // With min at 90 the clock reads 01:30. The search resumes behind the inserted text; 5 is
        // the length of the placeholder.
        for (size_t at = desc.find("{min}"); at != std::string::npos; at = desc.find("{min}", at + clock.size())) {
            desc.replace(at, 5, clock);
        }
        hud->m_MissionDesc->SetText(desc);
    }
    if (hud->m_MissionReward) hud->m_MissionReward->SetText("x" + std::to_string(reward));
}

void TopHud::HideMissionFx() {
    TopHud* hud = singleton;
    if (!hud) return;
    SetActive(hud->m_MissionG, false);
    Place(hud->m_MissionG, {0, 0});
}

// s is the resting place and e the one off to the left. remaining falls from 0.3 towards 0, so the
// first loop moves from e to s and the second, with the arguments swapped, from s to e; at 0.15 x
// is -360. A loop can end without reaching exactly 0, so the end position is placed after it.
Platform::Routine TopHud::Co_ShowMission() {
    constexpr float kSlide = 0.3f;
    // The banner rests over the tabs and slides in from the side, so it never
    // passes over the report and exit buttons above them.
    const Vector2 s{0, kMissionRestY};
    const Vector2 e{-kMissionSlideFrom, kMissionRestY};
    co_await Platform::WaitForSecondsRealtime{0.5f};
    SetActive(m_MissionG, true);
    Place(m_MissionG, e);
    for (float remaining = kSlide; remaining >= 0; remaining -= Platform::Time::deltaTime()) {
        Place(m_MissionG, Vector2::Lerp(s, e, remaining / kSlide));
        co_await Platform::NextFrame{};
    }
    Place(m_MissionG, s);
    co_await Platform::WaitForSecondsRealtime{1.5f};
    for (float remaining = kSlide; remaining >= 0; remaining -= Platform::Time::deltaTime()) {
        Place(m_MissionG, Vector2::Lerp(e, s, remaining / kSlide));
        co_await Platform::NextFrame{};
    }
    Place(m_MissionG, e);
    SetActive(m_MissionG, false);
}

// Positions and coins are paired up to the end of the shorter list; the surplus is ignored.
void TopHud::ShowCoinGetFx(const std::vector<Vector2>& positions) {
    TopHud* hud = singleton;
    if (!hud || !hud->mFxEndPivot) return;
    const size_t count = std::min(positions.size(), hud->m_ConGetFxObjs.size());
    std::vector<Platform::NodeRef> used;
    // The completion runs about half a second later, so it holds node references that it tests
    // before use, not bare pointers.
    for (size_t i = 0; i < count; ++i) used.push_back(hud->m_ConGetFxObjs[i]->ref());
    for (size_t i = 0; i < count; ++i) {
        Platform::Node* coin = hud->m_ConGetFxObjs[i];
        if (auto* image = coin->GetComponent<Platform::Image>()) image->SetEnabled(true);
        coin->SetPosition(positions[i]);
        Platform::TweenDef def;
        def.duration = 0.5f;
        def.ease = Platform::Ease::InQuad;
        // All the flights last equally long, so the completion of the last one can switch off the
        // whole batch.
        if (i + 1 == count) {
            def.onComplete = [used] {
                for (const Platform::NodeRef& ref : used) {
                    if (auto* image = ref ? ref->GetComponent<Platform::Image>() : nullptr) image->SetEnabled(false);
                }
            };
        }
        Platform::Tween::MoveTo(coin, hud->mFxEndPivot->position(), def);
    }
}

void TopHud::OpenCashShop() { PopupManager::ShowPopup("PopupCashShop"); }

void TopHud::RegisterController() {
    Platform::SceneFile::RegisterController("TopHud", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<TopHud>(binder);
    });
}

} // namespace MetaGame
