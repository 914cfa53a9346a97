/*
 * Drives the demo scene: a click counter, a popup and a list whose taps report in the same text as
 * the counter. The scene file's controller entry creates the component with a binder, the
 * constructor binds its fields, and Awake attaches the listeners. Closing the popup is a delayed
 * call by name, which reopening has to cancel.
 */
#include "platform/demo_scene.h"

#include <fmt/format.h>

#include "platform/animator.h"
#include "platform/button.h"
#include "platform/list_view.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/text.h"

namespace Platform {
namespace {

constexpr int kRows = 200;

class DemoScene : public Behaviour {
public:
    // The null defaults of the fields are set before this body runs, so they cannot overwrite what
    // is bound here.
    explicit DemoScene(SceneBinder& binder) {
        BIND_FIELD(binder, m_Count);
        BIND_FIELD(binder, m_List);
        BIND_FIELD(binder, OnCount);
        BIND_FIELD(binder, OnPopup);
        BIND_FIELD(binder, PopupDemo);
        BIND_FIELD(binder, OnClose);
    }

protected:
    void Awake() override {
        if (OnCount) OnCount->onClick.AddListener([this] { Count(); });
        if (OnPopup) OnPopup->onClick.AddListener([this] { ShowPopup(); });
        if (OnClose) OnClose->onClick.AddListener([this] { HidePopup(); });
        // The name has to match the one in Invoke and CancelInvoke below.
        RegisterInvokable("HidePopupNow", [this] {
            if (PopupDemo) PopupDemo->SetActive(false);
        });
        if (m_List) {
            // Both list callbacks are set before SetItemCount, so cells made from then on find
            // them in place.
            m_List->onCellCreated = [this](Node* cell) {
                if (auto* button = cell->GetComponent<Button>()) {
                    // The name is read at the tap, not when the cell is made.
                    button->onClick.AddListener([this, cell] { Show(fmt::format("Row {} tapped", cell->name())); });
                }
            };
            m_List->onUpdateItem = [](Node* cell, int index) {
                if (Node* label = cell->Find("m_Label")) {
                    if (auto* text = label->GetComponent<Text>()) text->SetText(fmt::format("Row {}", index));
                }
            };
            m_List->SetItemCount(kRows);
        }
    }

private:
    void Count() { Show(fmt::format("Clicks: {}", ++clicks_)); }

    void Show(const std::string& text) {
        if (m_Count) m_Count->SetText(text);
    }

    void ShowPopup() {
        if (!PopupDemo) return;
        // A hide still pending from a close less than 0.3 seconds ago would switch the reopened
        // popup off.
        CancelInvoke("HidePopupNow");
        PopupDemo->SetActive(true);
        PopupDemo->SetAsLastSibling();
        if (auto* animator = PopupDemo->GetComponent<Animator>()) {
            animator->Rebind();
            animator->Play("PopupShow");
        }
    }

    void HidePopup() {
        if (!PopupDemo) return;
        if (auto* animator = PopupDemo->GetComponent<Animator>()) animator->Play("PopupHide");
        // The node stays active for 0.3 seconds so that PopupHide can be seen; deactivating it
        // here would cut the animation off.
        Invoke("HidePopupNow", 0.3f);
    }

    Text* m_Count = nullptr;
    ListView* m_List = nullptr;
    Button* OnCount = nullptr;
    Button* OnPopup = nullptr;
    Node* PopupDemo = nullptr;
    Button* OnClose = nullptr;
    int clicks_ = 0;
};

} // namespace

void RegisterDemoScene() {
    SceneFile::RegisterController("DemoScene", [](Node& node, SceneBinder& binder) -> Component* {
        return node.AddComponent<DemoScene>(binder);
    });
}

Node* ShowSceneFile(const std::string& name) {
    std::unique_ptr<SceneFile> file = SceneFile::Load("scenes/" + name);
    if (!file) return nullptr;
    return file->Instantiate(Scene::Root());
}

} // namespace Platform
