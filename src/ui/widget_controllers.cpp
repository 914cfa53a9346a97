/*
 * Registers three scene-file controllers, each a factory that adds its component to the node and
 * returns it, two of them also connecting a field to something else in the scene.
 */
#include "ui/widget_controllers.h"

#include "platform/scene_file.h"
#include "ui/fast_button.h"
#include "ui/loading.h"
#include "ui/pressed_sound_button.h"

using Platform::Component;
using Platform::Node;
using Platform::SceneBinder;
using Platform::SceneFile;

void RegisterWidgetControllers() {
    SceneFile::RegisterController("FastButton", [](Node& node, SceneBinder&) -> Component* {
        auto* button = node.AddComponent<FastButton>();
        if (Node* fx = node.FindDescendant("m_FxImage")) button->m_FxImage = fx->GetComponent<Platform::Image>();
        return button;
    });
    SceneFile::RegisterController("PressedSoundButton", [](Node& node, SceneBinder&) -> Component* {
        return node.AddComponent<PressedSoundButton>();
    });
    SceneFile::RegisterController("Loading", [](Node& node, SceneBinder& binder) -> Component* {
        auto* loading = node.AddComponent<Loading>();
        // Unlike the effect image above, this field is handed to the binder with its name instead
        // of being searched for here.
        binder.Bind("m_Loading", loading->m_Loading);
        return loading;
    });
}
