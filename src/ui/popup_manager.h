// PopupManager: opens and closes the popups. Every popup kind exists once, as
// a child of the manager's node named so that removing "_" gives its class
// name ("Popup_Alert" holds a PopupAlert). Showing a kind activates it in
// front of the others; a stack of names makes closing always close the popup
// opened last. A modal blocker (the manager's child m_Blocker) lies right
// behind the front-most visible popup, so nothing under it can be pressed.
//
// Every operation is static and works on the one manager (singleton).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/scene_file.h"
#include "ui/popup.h"

class PopupManager : public Platform::Behaviour {
public:
    static inline PopupManager* singleton = nullptr;
    // The hide animation's length: a closing popup is hidden this long after.
    static constexpr float kHideSeconds = 0.3f;

    // Names of the opened popups, the last opened at the back (top).
    std::vector<std::string> _popupStack;
    // The popup kinds in child order, and the name of each.
    std::vector<Popup*> m_PopupList;
    std::vector<std::string> m_PopupNameList;
    Platform::Node* m_Blocker = nullptr;

    explicit PopupManager(Platform::SceneBinder& binder);
    ~PopupManager() override;

    // Shows the single popup of kind T (sound, front, stack, "PopupShow")
    // and returns it; none (and an error naming the kind) when there is none.
    template <typename T>
    static T* ShowPopup() {
        return dynamic_cast<T*>(ShowPopup(std::string(T::kClassName)));
    }
    static Popup* ShowPopup(const std::string& name);
    // Closes the popup on top of the stack ("PopupHide", hidden 0.3 s later).
    static void HidePopup();
    // The popup named on top of the stack, or none.
    static Popup* GetCurrentPopup();
    // The popup of kind T, or none; shows nothing and leaves the stack.
    template <typename T>
    static T* GetPopup() {
        return dynamic_cast<T*>(FindPopup(T::kClassName));
    }
    static Popup* FindPopup(std::string_view name);
    // Names on the stack; 0 without a manager.
    static int GetPopupCount();
    // The popup on top, shown and not closing, has a text field taking the typing.
    static bool TextFieldFocused();
    // While something is shown beside the game (a wide window's clue lists) the
    // dimming behind a popup reaches over the whole window, not the game alone.
    static void SetDimBesideTheGame(bool on) { dimBesideTheGame_ = on; }

    // Puts the blocker right behind the front-most visible popup, or hides it.
    void RefreshBlocker();


protected:
    // Tab and Return go to the popup on top (ui/keyboard_focus.h).
    void Update() override;

private:
    void FillPopupList();
    int IndexOf(std::string_view name);
    // The blocker's reach: the game's area, or the whole window (SetDimBesideTheGame).
    void SizeBlocker();

    static inline bool dimBesideTheGame_ = false;
};

// Registers a popup kind's controller under its class name ("PopupAlert").
template <typename T>
void RegisterPopupController() {
    Platform::SceneFile::RegisterController(std::string(T::kClassName), [](Platform::Node& node, Platform::SceneBinder&) {
        T* popup = node.AddComponent<T>();
        popup->Bind();
        return popup;
    });
}

// The manager and the popup kinds of the framework (PopupAlert, PopupConfirm).
void RegisterPopupControllers();
