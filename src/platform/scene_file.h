// Scene files: assets/scenes/*.json describe node trees, with prefabs that can
// be instantiated any number of times, and the controllers that bind to them.
//
//   {
//     "scene": "demo",                        name in messages (default: the file's)
//     "prefabs": { "Row": { ...node... } },
//     "root": { ...node... }
//   }
//
// A node:
//   "name"        required
//   "active"      default true
//   "anchor"      preset: "center", "stretch", "top", "bottom", "left", "right",
//                 "top-left", "top-right", "bottom-left", "bottom-right",
//                 "top-stretch", "bottom-stretch" (sets anchors and pivot)
//   "anchorMin", "anchorMax", "pivot", "pos", "size": [x, y];  "scale": n or [x, y]
//   "image":    {"color", "sprite", "radius", "raycast", "preserveAspect"}
//   "text":     {"text", "size", "color", "align", "wrap", "rich", "lineSpacing", "raycast"}
//   "button":   true or {"interactable"}
//   "grid":     {"cell": [w, h], "spacing": [x, y], "padding": [l, r, t, b],
//                "corner", "axis", "columns" | "rows", "align": [x, y]}
//   "animator": {"State": {"loop": bool, "keys": [{"t", "scale", "alpha", "offset", "color"}]}}
//   "list":     {"cell": "Prefab", "cellHeight", "spacing", "paddingTop", "paddingBottom"}
//   "group":    {"alpha", "blocksRaycasts"};  "mask": true;  "safeArea": true
//   "controller" a registered controller name (created once the whole tree exists)
//   "prefab"    instantiate that prefab here; this node's keys override the
//               prefab's (component objects member by member), its children
//               come after the prefab's
//   "repeat"    N copies, named "0" .. "N-1" (an array field's elements)
//   "children"  nodes, in drawing order
// Colours are "#rrggbb" or "#rrggbbaa". Every problem is logged with the
// scene's name and the node's path; a broken file gives nothing, never a crash.
#pragma once

#include <cxxabi.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/json.h"
#include "platform/node.h"

namespace Platform {

// Binds a controller's m_ fields to nodes of its scene by name. A field is
// looked up under the controller's node first, then in the whole instance.
// A missing node or component logs an error naming the scene and the field.
class SceneBinder {
public:
    SceneBinder(Node& controllerNode, Node& sceneRoot, std::string sceneName);

    const std::string& sceneName() const { return sceneName_; }
    Node& controllerNode() const { return controllerNode_; }
    int errorCount() const { return errors_; }
    bool ok() const { return errors_ == 0; }

    // The node named field; nothing (and an error) when missing.
    Node* FindNode(std::string_view field);

    void Bind(std::string_view field, Node*& out) { out = FindNode(field); }
    template <typename T>
    void Bind(std::string_view field, T*& out) {
        out = nullptr;
        if (Node* n = FindNode(field)) out = ComponentOf<T>(*n, field);
    }
    // An array field: the children of the node named field, in order.
    void Bind(std::string_view field, std::vector<Node*>& out);
    template <typename T>
    void Bind(std::string_view field, std::vector<T*>& out) {
        std::vector<Node*> nodes;
        Bind(field, nodes);
        out.clear();
        for (Node* n : nodes) out.push_back(ComponentOf<T>(*n, field));
    }

private:
    template <typename T>
    T* ComponentOf(Node& n, std::string_view field) {
        T* c = n.GetComponent<T>();
        if (!c) MissingComponent(n, field, TypeName<T>());
        return c;
    }
    template <typename T>
    static std::string TypeName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        return name;
    }
    void MissingComponent(Node& n, std::string_view field, const std::string& type);

    Node& controllerNode_;
    Node& sceneRoot_;
    std::string sceneName_;
    int errors_ = 0;
};

// Binds field to the node of the same name: BIND_FIELD(binder, m_Question).
#define BIND_FIELD(binder, field) (binder).Bind(#field, field)

// Creates a controller on node (usually node.AddComponent<T>(binder)).
using ControllerFactory = std::function<Component*(Node& node, SceneBinder& binder)>;

class SceneFile {
public:
    // "scenes/demo"; nothing (and an error naming the path) when missing or broken.
    static std::unique_ptr<SceneFile> Load(const std::string& resourcePath);
    static std::unique_ptr<SceneFile> Parse(std::string_view json, std::string sceneName);

    const std::string& name() const { return name_; }
    bool HasPrefab(const std::string& prefab) const;

    // Builds the scene's root under parent; nothing when the file has no root.
    Node* Instantiate(Node& parent) const;
    // One prefab under parent, renamed when name is given.
    Node* InstantiatePrefab(const std::string& prefab, Node& parent, const std::string& name = {}) const;
    // One prefab as a free node (list templates).
    std::unique_ptr<Node> InstantiatePrefab(const std::string& prefab) const;

    static void RegisterController(const std::string& name, ControllerFactory factory);
    static bool HasController(const std::string& name);

private:
    SceneFile() = default; // NOLINT(bugprone-exception-escape): a null json, an empty string and map allocate nothing
    struct Build;

    std::string name_;
    OrderedJson root_;
    std::map<std::string, OrderedJson, std::less<>> prefabs_;
};

} // namespace Platform
