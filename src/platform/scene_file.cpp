/*
 * Builds node trees from JSON scene descriptions. Parse checks the outer shape and keeps the
 * prefabs and the root as JSON; an instantiation then runs that JSON through a Build, which merges
 * prefabs, expands repeats and creates nodes with their rectangles, children and components.
 * Controllers are only noted during the build and created afterwards, so their SceneBinder can
 * search the finished tree. Bad data is logged, and the build goes on with a default or without
 * the part concerned. Controller factories sit in one shared table and must be registered before
 * an instantiation names them.
 */
#include "platform/scene_file.h"

#include <set>

#include "platform/animator.h"
#include "platform/button.h"
#include "platform/canvas_group.h"
#include "platform/grid_layout.h"
#include "platform/image.h"
#include "platform/list_view.h"
#include "platform/logger.h"
#include "platform/resources.h"
#include "platform/safe_area.h"
#include "platform/text.h"

namespace Platform {
namespace {

// The limit is inclusive: depths 0 to 16 resolve, and a prefab reference at depth 17 is refused.
constexpr int kMaxPrefabDepth = 16;
constexpr int kMaxRepeat = 10000;

// A function-local static is built on first use, so a registration made during static
// initialisation finds the table ready whatever the order.
std::map<std::string, ControllerFactory, std::less<>>& Controllers() {
    static std::map<std::string, ControllerFactory, std::less<>> controllers;
    return controllers;
}

// Anchors and pivot go together, so a position is measured between matching points: with
// "top-right" it offsets the node's top right corner from the parent's.
struct Preset {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot;
};

// Y runs upwards, so the top edge is 1. A preset stretches along an axis where its two anchors
// differ: "top-stretch" goes from x 0 to x 1 and stays at y 1.
constexpr Preset kPresets[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}},
    {"top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
    {"bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
    {"top-left", {0, 1}, {0, 1}, {0, 1}},
    {"top-right", {1, 1}, {1, 1}, {1, 1}},
    {"bottom-left", {0, 0}, {0, 0}, {0, 0}},
    {"bottom-right", {1, 0}, {1, 0}, {1, 0}},
    {"top-stretch", {0, 1}, {1, 1}, {0.5f, 1}},
    {"bottom-stretch", {0, 0}, {1, 0}, {0.5f, 0}},
    {"left-stretch", {0, 0}, {0, 1}, {0, 0.5f}},
    {"right-stretch", {1, 0}, {1, 1}, {1, 0.5f}},
};

// Used only to warn about unknown keys. A key newly read by the build must be added here too, or
// each use of it logs a warning. "comment" is accepted and otherwise ignored.
const std::set<std::string, std::less<>> kNodeKeys = {
    "name", "active", "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "scale", "image", "text",
    "button", "grid", "animator", "list", "group", "mask", "safeArea", "controller", "prefab", "repeat",
    "children", "comment",
};

} // namespace

// One instantiation: the error context and the controllers to create at the end.
struct SceneFile::Build {
    // A reference, so a Build must not outlive its SceneFile. It is a local of one instantiation.
    const SceneFile& file;
    // BuildOne adds a node's entry after building its children, so controllers further down are
    // created before those above them.
    std::vector<std::pair<NodeRef, std::string>> controllers;

    void Error(const std::string& path, const std::string& message) const {
        Debug::LogErrorf("Scene '{}': node '{}': {}", file.name_, path, message);
    }
    void Warning(const std::string& path, const std::string& message) const {
        Debug::LogWarningf("Scene '{}': node '{}': {}", file.name_, path, message);
    }

    // Returns true only when out was written; a missing or malformed value leaves the caller's
    // default in place. One number fills both axes, so 1.5 gives (1.5, 1.5).
    bool ReadVector(const OrderedJson& desc, const char* key, Vector2& out, const std::string& path) const {
        if (!desc.contains(key)) return false;
        const OrderedJson& v = desc[key];
        if (v.is_number()) {
            out = {v.get<float>(), v.get<float>()};
            return true;
        }
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            out = {v[0].get<float>(), v[1].get<float>()};
            return true;
        }
        Warning(path, fmt::format("'{}' must be [x, y]", key));
        return false;
    }

    // Like the readers below, it passes over a missing key in silence and warns only about a value
    // of the wrong type. Both give the fallback.
    float ReadFloat(const OrderedJson& desc, const char* key, float fallback, const std::string& path) const {
        if (!desc.contains(key)) return fallback;
        if (desc[key].is_number()) return desc[key].get<float>();
        Warning(path, fmt::format("'{}' must be a number", key));
        return fallback;
    }

    bool ReadFlag(const OrderedJson& desc, const char* key, bool fallback, const std::string& path) const {
        if (!desc.contains(key)) return fallback;
        if (desc[key].is_boolean()) return desc[key].get<bool>();
        Warning(path, fmt::format("'{}' must be true or false", key));
        return fallback;
    }

    std::string ReadText(const OrderedJson& desc, const char* key, const std::string& fallback,
                         const std::string& path) const {
        if (!desc.contains(key)) return fallback;
        if (desc[key].is_string()) return desc[key].get<std::string>();
        Warning(path, fmt::format("'{}' must be a string", key));
        return fallback;
    }

    Color ReadColor(const OrderedJson& desc, const char* key, Color fallback, const std::string& path) const {
        if (!desc.contains(key)) return fallback;
        if (desc[key].is_string()) {
            // A string that doesn't parse falls through to the same warning as a value that isn't
            // a string.
            if (auto c = Color::Parse(desc[key].get<std::string>())) return *c;
        }
        Warning(path, fmt::format("'{}' must be a colour \"#rrggbb\" or \"#rrggbbaa\"", key));
        return fallback;
    }

    // The node's own keys over its prefab's (recursively); children appended.
    bool Resolve(const OrderedJson& desc, OrderedJson& out, const std::string& path, int depth) const {
        // The recursion ends here: a desc without a prefab is its own result, whatever the depth.
        if (!desc.contains("prefab")) {
            out = desc;
            return true;
        }
        // Stops a prefab that names itself as its base, which would otherwise recurse without end.
        if (depth > kMaxPrefabDepth) {
            Error(path, "prefabs nest too deep (a prefab that contains itself?)");
            return false;
        }
        if (!desc["prefab"].is_string()) {
            Error(path, "'prefab' must be a prefab's name");
            return false;
        }
        const std::string prefab = desc["prefab"].get<std::string>();
        const auto it = file.prefabs_.find(prefab);
        if (it == file.prefabs_.end()) {
            Error(path, fmt::format("no prefab '{}'", prefab));
            return false;
        }
        OrderedJson base;
        // The base is merged completely before the node's own keys go over it, so the outermost
        // desc wins. A failure at any level drops the whole node.
        if (!Resolve(it->second, base, path, depth + 1)) return false;
        for (auto item = desc.begin(); item != desc.end(); ++item) {
            // Left out so that the result is a plain desc with no reference still to resolve.
            if (item.key() == "prefab") continue;
            // The node's own children follow the prefab's. If either side isn't a list, the code
            // below replaces the value instead.
            if (item.key() == "children" && base.contains("children") && base["children"].is_array() &&
                item.value().is_array()) {
                for (const auto& child : item.value()) base["children"].push_back(child);
                continue;
            }
            // A component object merges member by member: {"text": {"text": "W"}} keeps the prefab's size.
            if (item.value().is_object() && base.contains(item.key()) && base[item.key()].is_object()) {
                // Merges one level only: {"radius": 8} over {"color": "#ffffff", "radius": 4}
                // keeps the colour and takes 8, but an object inside a member is replaced whole.
                for (auto member = item.value().begin(); member != item.value().end(); ++member) {
                    base[item.key()][member.key()] = member.value();
                }
                continue;
            }
            // Anything else replaces the prefab's value outright. A plain string for "text" over a
            // prefab's text object thus also drops that object's size and colour.
            base[item.key()] = item.value();
        }
        out = std::move(base);
        return true;
    }

    void BuildChildren(const OrderedJson& desc, Node& parent, const std::string& path, int depth) {
        if (!desc.contains("children")) return;
        if (!desc["children"].is_array()) {
            Warning(path, "'children' must be a list of nodes");
            return;
        }
        // A child made from a prefab is a prefab level deeper, so a prefab among its own children stops at the limit.
        for (const auto& child : desc["children"]) {
            // For a prefab that lists itself as a child, instantiated at depth 0, copies are built
            // at depths 0 to 16 and the one at 17 is refused. Plain children keep the depth, so
            // ordinary nesting isn't limited.
            BuildFromDesc(child, parent, path, child.is_object() && child.contains("prefab") ? depth + 1 : depth);
        }
    }

    // A node desc under parent; the first node built (of a repeat) is returned.
    Node* BuildFromDesc(const OrderedJson& desc, Node& parent, const std::string& parentPath, int depth,
                    const std::string& rename = {}) {
        const std::string where = parentPath.empty() ? "(top)" : parentPath;
        if (!desc.is_object()) {
            Error(where, "a child must be an object");
            return nullptr;
        }
        OrderedJson resolved;
        if (!Resolve(desc, resolved, where, depth)) return nullptr;
        // Stays 0 only when there is no "repeat" key, as an explicit 0 returns below without
        // building anything. The later test for 0 relies on this.
        int repeat = 0;
        if (resolved.contains("repeat")) {
            if (!resolved["repeat"].is_number_integer() || resolved["repeat"].get<int>() < 0 ||
                resolved["repeat"].get<int>() > kMaxRepeat) {
                Error(where, fmt::format("'repeat' must be a whole number from 0 to {}", kMaxRepeat));
                return nullptr;
            }
            repeat = resolved["repeat"].get<int>();
            if (repeat == 0) return nullptr;
        }
        if (repeat == 0) return BuildOne(resolved, parent, parentPath, depth, rename);
        Node* first = nullptr;
        for (int i = 0; i < repeat; ++i) {
            // Copies are named by index, so a repeat of 3 makes "0", "1" and "2" and the desc's
            // own name goes unused. Each copy is built from the same merged desc.
            Node* n = BuildOne(resolved, parent, parentPath, depth, std::to_string(i));
            if (!first) first = n;
        }
        return first;
    }

    Node* BuildOne(const OrderedJson& desc, Node& parent, const std::string& parentPath, int depth,
                   const std::string& rename) {
        // A name given by the caller wins over the desc's. Without either, the error is logged and
        // the node is still built under a placeholder name.
        std::string name = rename;
        if (name.empty()) {
            if (desc.contains("name") && desc["name"].is_string() && !desc["name"].get<std::string>().empty()) {
                name = desc["name"].get<std::string>();
            } else {
                Error(parentPath.empty() ? "(top)" : parentPath, "a node without a \"name\"");
                name = "(unnamed)";
            }
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        for (auto item = desc.begin(); item != desc.end(); ++item) {
            if (!kNodeKeys.count(item.key())) Warning(path, fmt::format("unknown key '{}'", item.key()));
        }
        Node* node = parent.AddChild(name);
        // Inactive first, so nothing in an inactive subtree wakes while it is built.
        if (!ReadFlag(desc, "active", true, path)) node->SetActive(false);
        ApplyRect(desc, *node, path);
        // Children come before this node's own components, so a component added here finds the
        // subtree already in place.
        BuildChildren(desc, *node, path, depth);
        ApplyComponents(desc, *node, path, depth);
        if (desc.contains("controller")) {
            if (desc["controller"].is_string()) {
                // Held as a NodeRef because controllers run later, and one of them may have
                // removed this node by then.
                controllers.emplace_back(node->ref(), desc["controller"].get<std::string>());
            } else {
                Error(path, "'controller' must be a controller's name");
            }
        }
        return node;
    }

    void ApplyRect(const OrderedJson& desc, Node& node, const std::string& path) const {
        // Starts from the new node's own values, so a key that is absent leaves the node's
        // default.
        RectTransform rect = node.rectTransform();
        bool stretchX = false, stretchY = false;
        if (desc.contains("anchor")) {
            const std::string preset = ReadText(desc, "anchor", "", path);
            bool found = false;
            // The preset is applied first and single keys after it, so "anchor": "top" with
            // "pivot": [0.5, 0.5] keeps the top anchors and changes only the pivot.
            for (const Preset& p : kPresets) {
                if (preset == p.name) {
                    rect.anchorMin = p.anchorMin;
                    rect.anchorMax = p.anchorMax;
                    rect.pivot = p.pivot;
                    found = true;
                }
            }
            if (!found) Warning(path, fmt::format("unknown anchor preset '{}'", preset));
        }
        ReadVector(desc, "anchorMin", rect.anchorMin, path);
        ReadVector(desc, "anchorMax", rect.anchorMax, path);
        ReadVector(desc, "pivot", rect.pivot, path);
        ReadVector(desc, "pos", rect.anchoredPosition, path);
        // Worked out from the final anchors, after preset and overrides. For "top-stretch" the x
        // anchors are 0 and 1 and the y anchors both 1, so a missing size zeroes the width delta
        // and keeps the default height.
        stretchX = rect.anchorMin.x != rect.anchorMax.x;
        stretchY = rect.anchorMin.y != rect.anchorMax.y;
        // A stretched axis without a size fills its span exactly.
        if (!ReadVector(desc, "size", rect.sizeDelta, path)) {
            if (stretchX) rect.sizeDelta.x = 0;
            if (stretchY) rect.sizeDelta.y = 0;
        }
        ReadVector(desc, "scale", rect.localScale, path);
        node.SetRectTransform(rect);
    }

    // Components are added in the order written here, not in the order of the keys in the file.
    // Scene draws a node's components in list order, so moving the image after the text could
    // change which one covers the other.
    void ApplyComponents(const OrderedJson& desc, Node& node, const std::string& path, int depth) {
        if (desc.contains("group")) {
            const OrderedJson& g = desc["group"];
            auto* group = node.AddComponent<CanvasGroup>();
            if (g.is_object()) {
                group->SetAlpha(ReadFloat(g, "alpha", 1, path));
                group->SetBlocksRaycasts(ReadFlag(g, "blocksRaycasts", true, path));
            }
        }
        if (desc.contains("image")) {
            const OrderedJson& i = desc["image"];
            ImageDef def;
            if (i.is_object()) {
                def.color = ReadColor(i, "color", def.color, path);
                def.sprite = ReadText(i, "sprite", "", path);
                def.cornerRadius = ReadFloat(i, "radius", 0, path);
                def.raycastTarget = ReadFlag(i, "raycast", true, path);
                def.preserveAspect = ReadFlag(i, "preserveAspect", false, path);
            } else if (!i.is_boolean()) {
                // A value of the wrong type is only reported; the node still gets an Image with
                // default settings. Text and button below do the same.
                Warning(path, "'image' must be an object");
            }
            node.AddComponent<Image>(def);
        }
        if (desc.contains("text")) {
            const OrderedJson& t = desc["text"];
            TextDef def;
            if (t.is_string()) {
                // The short form sets the words alone and leaves the rest of the TextDef at its
                // defaults.
                def.text = t.get<std::string>();
            } else if (t.is_object()) {
                def.text = ReadText(t, "text", "", path);
                def.size = ReadFloat(t, "size", def.size, path);
                def.color = ReadColor(t, "color", def.color, path);
                def.wrap = ReadFlag(t, "wrap", def.wrap, path);
                def.richText = ReadFlag(t, "rich", def.richText, path);
                def.lineSpacing = ReadFloat(t, "lineSpacing", def.lineSpacing, path);
                def.raycastTarget = ReadFlag(t, "raycast", def.raycastTarget, path);
                def.minSize = ReadFloat(t, "minSize", def.minSize, path);
                // Read as a number and cut to a whole one, so 2.7 becomes 2.
                def.fitLines = static_cast<int>(ReadFloat(t, "fitLines", 0, path));
                def.upperCase = ReadFlag(t, "upper", def.upperCase, path);
                const std::string align = ReadText(t, "align", "", path);
                // An absent alignment reads as empty and is skipped here, which keeps the default
                // without a warning.
                if (!align.empty() && !Text::ParseAlignment(align, def.alignment)) {
                    Warning(path, fmt::format("unknown alignment '{}'", align));
                }
            } else {
                Warning(path, "'text' must be a string or an object");
            }
            node.AddComponent<Text>(def);
        }
        if (desc.contains("button")) {
            const OrderedJson& b = desc["button"];
            ButtonDef def;
            if (b.is_object()) def.interactable = ReadFlag(b, "interactable", true, path);
            else if (!b.is_boolean()) Warning(path, "'button' must be true or an object");
            node.AddComponent<Button>(def);
        }
        if (desc.contains("grid")) ApplyGrid(desc["grid"], node, path);
        if (desc.contains("animator")) ApplyAnimator(desc["animator"], node, path);
        // Unlike the object-valued keys, a flag must be true to add its component; false or a
        // wrong type adds none.
        if (desc.contains("mask") && ReadFlag(desc, "mask", false, path)) node.AddComponent<RectMask>();
        if (desc.contains("safeArea") && ReadFlag(desc, "safeArea", false, path)) node.AddComponent<SafeArea>();
        if (desc.contains("list")) ApplyList(desc["list"], node, path, depth);
    }

    void ApplyGrid(const OrderedJson& g, Node& node, const std::string& path) const {
        GridLayoutDef def;
        if (!g.is_object()) {
            Warning(path, "'grid' must be an object");
        } else {
            ReadVector(g, "cell", def.cellSize, path);
            ReadVector(g, "spacing", def.spacing, path);
            ReadVector(g, "align", def.childAlignment, path);
            if (g.contains("padding")) {
                const OrderedJson& p = g["padding"];
                // All four numbers are needed: a shorter list or one with a wrong type changes no
                // side at all.
                if (p.is_array() && p.size() == 4 && std::all_of(p.begin(), p.end(), [](const auto& v) { return v.is_number(); })) {
                    def.paddingLeft = p[0].get<float>();
                    def.paddingRight = p[1].get<float>();
                    def.paddingTop = p[2].get<float>();
                    def.paddingBottom = p[3].get<float>();
                } else {
                    Warning(path, "'padding' must be [left, right, top, bottom]");
                }
            }
            // The fallback equals the one name that has no assignment below, so a missing corner
            // keeps the def's value without a warning. The axis works the same way.
            const std::string corner = ReadText(g, "corner", "UpperLeft", path);
            if (corner == "UpperRight") def.startCorner = GridLayoutDef::Corner::UpperRight;
            else if (corner == "LowerLeft") def.startCorner = GridLayoutDef::Corner::LowerLeft;
            else if (corner == "LowerRight") def.startCorner = GridLayoutDef::Corner::LowerRight;
            else if (corner != "UpperLeft") Warning(path, fmt::format("unknown grid corner '{}'", corner));
            const std::string axis = ReadText(g, "axis", "Horizontal", path);
            if (axis == "Vertical") def.startAxis = GridLayoutDef::Axis::Vertical;
            else if (axis != "Horizontal") Warning(path, fmt::format("unknown grid axis '{}'", axis));
            // "columns" wins when both keys are given, and "rows" is then not read. With neither,
            // the def's own constraint stays.
            if (g.contains("columns")) {
                def.constraint = GridLayoutDef::Constraint::FixedColumnCount;
                def.constraintCount = static_cast<int>(ReadFloat(g, "columns", 1, path));
            } else if (g.contains("rows")) {
                def.constraint = GridLayoutDef::Constraint::FixedRowCount;
                def.constraintCount = static_cast<int>(ReadFloat(g, "rows", 1, path));
            }
        }
        node.AddComponent<GridLayout>(def);
    }

    void ApplyAnimator(const OrderedJson& a, Node& node, const std::string& path) const {
        // Added before the check, so a malformed value still leaves an Animator on the node, only
        // without states.
        auto* animator = node.AddComponent<Animator>();
        if (!a.is_object()) {
            Warning(path, "'animator' must be an object of states");
            return;
        }
        for (auto state = a.begin(); state != a.end(); ++state) {
            AnimationClip clip;
            clip.name = state.key();
            const OrderedJson& s = state.value();
            if (!s.is_object() || !s.contains("keys") || !s["keys"].is_array()) {
                Warning(path, fmt::format("animator state '{}' needs \"keys\": [...]", clip.name));
                // One bad state is left out while the others are still added.
                continue;
            }
            clip.loop = ReadFlag(s, "loop", false, path);
            for (const auto& k : s["keys"]) {
                if (!k.is_object()) continue;
                AnimationKey key;
                key.time = ReadFloat(k, "t", 0, path);
                // Shared by scale and offset, which is fine because it is copied into the key only
                // after a successful read. A malformed vector leaves that field unset, whereas a
                // malformed alpha or colour sets the fallback.
                Vector2 v;
                if (ReadVector(k, "scale", v, path)) key.scale = v;
                if (ReadVector(k, "offset", v, path)) key.offset = v;
                if (k.contains("alpha")) key.alpha = ReadFloat(k, "alpha", 1, path);
                if (k.contains("color")) key.color = ReadColor(k, "color", Color::White(), path);
                clip.keys.push_back(key);
            }
            animator->AddState(std::move(clip));
        }
    }

    void ApplyList(const OrderedJson& l, Node& node, const std::string& path, int depth) {
        ListViewDef def;
        std::string cell;
        if (!l.is_object()) {
            Warning(path, "'list' must be an object");
        } else {
            def.cellHeight = ReadFloat(l, "cellHeight", def.cellHeight, path);
            def.spacing = ReadFloat(l, "spacing", def.spacing, path);
            def.paddingTop = ReadFloat(l, "paddingTop", def.paddingTop, path);
            def.paddingBottom = ReadFloat(l, "paddingBottom", def.paddingBottom, path);
            cell = ReadText(l, "cell", "", path);
        }
        // Added even when "cell" is missing, in which case the list is left without a template.
        auto* list = node.AddComponent<ListView>(def);
        if (cell.empty()) {
            Error(path, "a list needs \"cell\": the prefab of its rows");
            return;
        }
        // A temporary parent, since BuildFromDesc needs one and the row template must not appear
        // among the list's children. The holder dies with this call, so the built row is detached
        // from it first.
        auto holder = Node::Create("holder");
        OrderedJson desc = OrderedJson::object();
        desc["prefab"] = cell;
        // Counts as one prefab level deeper, so a row that contains a list of itself also ends at
        // the depth limit. Controllers named in the row prefab join the same list as the others.
        if (Node* built = BuildFromDesc(desc, *holder, path, depth + 1)) list->SetTemplate(built->DetachFromParent());
    }
};

SceneBinder::SceneBinder(Node& controllerNode, Node& sceneRoot, std::string sceneName)
    : controllerNode_(controllerNode), sceneRoot_(sceneRoot), sceneName_(std::move(sceneName)) {}

Node* SceneBinder::FindNode(std::string_view field) {
    // The controller's own subtree is searched first, so in repeated rows that each hold a "label"
    // a controller gets its own. The rest of the instance is searched only after that.
    if (Node* n = controllerNode_.FindDescendant(field)) return n;
    if (sceneRoot_.name() == field) return &sceneRoot_;
    if (Node* n = sceneRoot_.FindDescendant(field)) return n;
    ++errors_;
    Debug::LogErrorf("Scene '{}': no node named '{}' for the field {} of '{}'", sceneName_, field, field,
                     controllerNode_.Path());
    return nullptr;
}

// Binds to the children of the named node, inactive ones included. An empty result can mean a
// missing node or one without children; only the first counts as an error.
void SceneBinder::Bind(std::string_view field, std::vector<Node*>& out) {
    out.clear();
    Node* n = FindNode(field);
    if (!n) return;
    for (const auto& child : n->children()) out.push_back(child.get());
}

void SceneBinder::MissingComponent(Node& n, std::string_view field, const std::string& type) {
    ++errors_;
    Debug::LogErrorf("Scene '{}': the node '{}' for the field {} has no {}", sceneName_, n.Path(), field, type);
}

// Returns null when the document, "prefabs" or "root" has the wrong shape, but a single bad prefab
// is logged and left out.
std::unique_ptr<SceneFile> SceneFile::Parse(std::string_view json, std::string sceneName) {
    std::optional<OrderedJson> doc = ParseJson(json);
    if (!doc || !doc->is_object()) {
        Debug::LogErrorf("Scene '{}': the file is not a JSON object", sceneName);
        return nullptr;
    }
    auto file = std::unique_ptr<SceneFile>(new SceneFile());
    // The name passed in is the fallback; the file's own "scene" entry is what later messages use.
    file->name_ = ReadString(*doc, "scene", sceneName);
    if (doc->contains("prefabs")) {
        const OrderedJson& prefabs = (*doc)["prefabs"];
        if (!prefabs.is_object()) {
            Debug::LogErrorf("Scene '{}': \"prefabs\" must be an object of named nodes", file->name_);
            return nullptr;
        }
        for (auto it = prefabs.begin(); it != prefabs.end(); ++it) {
            if (!it.value().is_object()) {
                Debug::LogErrorf("Scene '{}': prefab '{}' must be an object", file->name_, it.key());
                continue;
            }
            // Stored unmerged, so a prefab may build on one that comes later in the file. A wrong
            // prefab name therefore shows up only at instantiation.
            file->prefabs_[it.key()] = it.value();
        }
    }
    // Optional: a file with prefabs alone parses well, and Instantiate then refuses it while
    // InstantiatePrefab works.
    if (doc->contains("root")) {
        if (!(*doc)["root"].is_object()) {
            Debug::LogErrorf("Scene '{}': \"root\" must be a node object", file->name_);
            return nullptr;
        }
        file->root_ = (*doc)["root"];
    }
    return file;
}

std::unique_ptr<SceneFile> SceneFile::Load(const std::string& resourcePath) {
    std::optional<std::string> text = Resources::LoadText(resourcePath);
    if (!text) {
        Debug::LogErrorf("Scene file '{}' not found", resourcePath);
        return nullptr;
    }
    std::string name = resourcePath;
    // Keeps what follows the last slash, extension included: "ui/menu.json" becomes "menu.json".
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return Parse(*text, name);
}

bool SceneFile::HasPrefab(const std::string& prefab) const { return prefabs_.count(prefab) > 0; }

namespace {
void CreateControllers(const std::vector<std::pair<NodeRef, std::string>>& controllers, Node& instanceRoot,
                       const std::string& sceneName) {
    for (const auto& [ref, name] : controllers) {
        Node* node = ref.get();
        // An earlier factory in this loop may have destroyed the node.
        if (!node) continue;
        const auto it = Controllers().find(name);
        if (it == Controllers().end()) {
            Debug::LogErrorf("Scene '{}': node '{}': no controller '{}' is registered", sceneName, node->Path(), name);
            continue;
        }
        // Lives for one factory call only, so a factory must bind its fields during the call and
        // not keep the binder.
        SceneBinder binder(*node, instanceRoot, sceneName);
        it->second(*node, binder);
    }
}
} // namespace

Node* SceneFile::Instantiate(Node& parent) const {
    if (root_.is_null()) {
        Debug::LogErrorf("Scene '{}': the file has no \"root\"", name_);
        return nullptr;
    }
    // The gathered controllers belong to this call, not to the file, so one SceneFile can be
    // instantiated many times.
    Build build{*this, {}};
    Node* root = build.BuildFromDesc(root_, parent, parent.Path(), 0);
    // A null root means nothing was built, for instance after a prefab error or a repeat of 0, so
    // there is nothing to bind.
    if (root) CreateControllers(build.controllers, *root, name_);
    return root;
}

Node* SceneFile::InstantiatePrefab(const std::string& prefab, Node& parent, const std::string& name) const {
    if (!HasPrefab(prefab)) {
        Debug::LogErrorf("Scene '{}': no prefab '{}'", name_, prefab);
        return nullptr;
    }
    Build build{*this, {}};
    // Wraps the name in a minimal desc, so the prefab takes the same path as one named inside a
    // scene.
    OrderedJson desc = OrderedJson::object();
    desc["prefab"] = prefab;
    Node* root = build.BuildFromDesc(desc, parent, parent.Path(), 0, name);
    if (root) CreateControllers(build.controllers, *root, name_);
    return root;
}

std::unique_ptr<Node> SceneFile::InstantiatePrefab(const std::string& prefab) const {
    auto holder = Node::Create("holder");
    Node* built = InstantiatePrefab(prefab, *holder);
    if (!built) return nullptr;
    // The controllers have already run, with the node still under the holder. Detaching hands
    // ownership to the caller before the holder is destroyed.
    return built->DetachFromParent();
}

void SceneFile::RegisterController(const std::string& name, ControllerFactory factory) {
    // Registering a name again replaces the earlier factory.
    Controllers()[name] = std::move(factory);
}

bool SceneFile::HasController(const std::string& name) { return Controllers().count(name) > 0; }

} // namespace Platform
