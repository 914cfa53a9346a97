/*
 * Turns text commands into calls on the scene, the input queue, the clocks and the store, and
 * writes one answer line for each. Run feeds lines to Execute, which strips comments and hands the
 * command to Dispatch; handlers return their answer as a string, and failures are strings too, so
 * the loop goes on after them. Pointer commands queue input and then step frames, so the app has
 * run with the input before the answer is written. Commands that name a node find it through
 * FindAll, and Resolve narrows the matches to one.
 */
#include "platform/driver.h"
#include "platform/routine.h"

#include <stdexcept>

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "platform/activity_log.h"
#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace Platform {
namespace {

// At 1/60 s a frame this is about 46 hours of game time.
constexpr int kMaxFrames = 10'000'000;

// Only narrows the view: the result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // getline leaves the '\r' of a CRLF line end in place, so it is cut here.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// The first word and the rest.
std::pair<std::string_view, std::string_view> Split(std::string_view s) {
    // Trimming first keeps a leading blank from yielding an empty first word. "set  K int 5" gives
    // "set" and "K int 5"; a single word gives an empty rest.
    s = Trim(s);
    const size_t space = s.find_first_of(" \t");
    if (space == std::string_view::npos) return {s, {}};
    return {s.substr(0, space), Trim(s.substr(space + 1))};
}

std::string Error(std::string_view message) { return "error: " + std::string(message); }

// JSON escaping turns line breaks inside the text into \n, which keeps the answer on one line.
std::string Quote(std::string_view text) { return DumpCompact(OrderedJson(std::string(text))); }

// The whole text must be a number: "5x" fails because ptr stops before the end. from_chars also
// reads "inf" and "nan", which isfinite refuses. `out` may have changed even when the result is
// false.
bool ParseNumber(std::string_view text, double& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Walks depth first, a parent before its children. Paths start below the root, whose own name is
// not part of them, and a node pending destruction is skipped with its whole subtree.
void Collect(Node& node, const std::string& path, std::string_view query, std::vector<Node*>& out) {
    for (const auto& child : node.children()) {
        if (child->destroyPending()) continue;
        const std::string childPath = path.empty() ? child->name() : path + "/" + child->name();
        // A partial match must begin right after a '/': "OnRight" matches "Popup/OnRight" but not
        // "Popup/BigOnRight". The size comparison comes first so that the index of that '/' cannot
        // go below zero.
        const bool matches = childPath == query ||
                             (childPath.size() > query.size() && childPath.compare(childPath.size() - query.size(), query.size(), query) == 0 &&
                              childPath[childPath.size() - query.size() - 1] == '/');
        if (matches) out.push_back(child.get());
        Collect(*child, childPath, query, out);
    }
}

std::string PathList(const std::vector<Node*>& nodes) {
    OrderedJson list = OrderedJson::array();
    for (const Node* n : nodes) list.push_back(n->Path());
    return DumpCompact(list);
}

Text* FirstText(Node& node) {
    if (Text* t = node.GetComponentInChildren<Text>(false)) return t;
    return node.GetComponentInChildren<Text>(true);
}

// "text" and "children" appear only where the node has them; if all its children are pending
// destruction, "children" is an empty array.
OrderedJson TreeOf(const Node& node) {
    OrderedJson j = OrderedJson::object();
    j["name"] = node.name();
    j["active"] = node.activeInHierarchy();
    if (const Text* t = node.GetComponent<Text>()) j["text"] = t->text();
    if (node.childCount() > 0) {
        OrderedJson children = OrderedJson::array();
        for (const auto& child : node.children()) {
            if (!child->destroyPending()) children.push_back(TreeOf(*child));
        }
        j["children"] = std::move(children);
    }
    return j;
}

} // namespace

// Both arguments are kept as references, so the backend and the stream must outlive the driver.
Driver::Driver(Backend& backend, std::ostream& out) : backend_(backend), out_(out) {}

std::vector<Node*> Driver::FindAll(std::string_view nameOrPath) {
    std::vector<Node*> found;
    if (nameOrPath.empty()) return found;
    // A path from the top goes straight to the root's Find and gives one node at most, while the
    // search below can give many.
    if (nameOrPath.front() == '/') {
        if (Node* n = Scene::Root().Find(nameOrPath.substr(1)); n && !n->destroyPending()) found.push_back(n);
        return found;
    }
    Collect(Scene::Root(), "", nameOrPath, found);
    return found;
}

// Active matches decide first: a single one wins even when inactive nodes share its name, and
// several are refused with their paths. Only when none is active do inactive matches count: a
// query accepts a sole one, an action gets an error naming it.
Driver::Lookup Driver::Resolve(std::string_view nameOrPath, bool forAction) {
    const std::vector<Node*> all = FindAll(nameOrPath);
    std::vector<Node*> active;
    for (Node* n : all) {
        if (n->activeInHierarchy()) active.push_back(n);
    }
    const std::string quoted = "'" + std::string(nameOrPath) + "'";
    if (active.size() == 1) return {active.front(), {}};
    if (active.size() > 1) return {nullptr, quoted + " is ambiguous: " + PathList(active)};
    if (all.empty()) return {nullptr, "no node " + quoted};
    if (!forAction && all.size() == 1) return {all.front(), {}};
    if (all.size() == 1) return {nullptr, quoted + " is not active (" + all.front()->Path() + ")"};
    return {nullptr, quoted + " is not active: " + PathList(all)};
}

std::string Driver::TreeJson(const Node& node) { return DumpCompact(TreeOf(node)); }

// `quit_` is tested before the next line is read, so whatever follows `quit` stays unread in the
// stream.
int Driver::Run(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line)) Execute(line);
    return 0;
}

bool Driver::Execute(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return !quit_;
    auto [command, args] = Split(line);
    if (command != "pref") {
        // "tap Play # start" is cut to "Play", while a '#' with no blank before it stays part of
        // the name. Writing the bound as i + 1 < size() also covers empty args, where size() - 1
        // would wrap round.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if ((args[i] == ' ' || args[i] == '\t') && args[i + 1] == '#') {
                args = Trim(args.substr(0, i));
                break;
            }
        }
        // Split has already removed the blank before a comment that directly follows the command,
        // so the loop misses it: "tree # all" must end up with no arguments.
        if (!args.empty() && args.front() == '#') args = {};
    }
    const std::string answer = Dispatch(command, args);
    out_ << answer << '\n' << std::flush;
    return !quit_;
}

// The message is taken by value so that the coroutine owns it; a reference could dangle once the
// caller has returned.
Routine Driver::Co_Throw(std::string message) {
    co_await NextFrame{};
    throw std::runtime_error(message);
}

// A requested quit ends the stepping early, and the answer is still "ok".
std::string Driver::Step(int frames) {
    for (int i = 0; i < frames && !backend_.QuitRequested(); ++i) backend_.StepFrame();
    return "ok";
}

std::string Driver::Dispatch(std::string_view command, std::string_view args) {
    if (command == "frames" || command == "wait") {
        double value = 0;
        if (!ParseNumber(args, value) || value < 0) return Error(std::string(command) + " needs a number >= 0");
        // `wait` rounds up so that at least the asked time passes: 0.01 s is 0.6 frames and
        // becomes 1. The 1e-6 absorbs division error, so 0.5 s stays at 30 frames instead of
        // tipping to 31. `frames` rounds down: 2.9 steps 2.
        const double frames = command == "frames" ? std::floor(value)
                                                  : std::ceil(value / FrameClock::kFixedStep - 1e-6);
        // Checked while still a double, since converting one beyond int's range is undefined.
        if (frames > kMaxFrames) return Error("too many frames");
        return Step(static_cast<int>(frames));
    }
    if (command == "tap" || command == "press" || command == "release") return Pointer(command, args);
    if (command == "key") {
        // "shift+tab": the keys before the last are held while it is pressed.
        std::vector<KeyCode> keys;
        for (std::string_view rest = args; !rest.empty();) {
            // The search starts at 1, so a '+' in first place is taken as part of a key name:
            // "shift++" splits into "shift" and "+".
            const size_t plus = rest.size() > 1 ? rest.find('+', 1) : std::string_view::npos;
            const std::string_view name = rest.substr(0, plus);
            const KeyCode key = Input::ParseKeyName(name);
            if (key == KeyCode::None) return Error("unknown key '" + std::string(name) + "'");
            keys.push_back(key);
            rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        }
        if (keys.empty()) return Error("key needs a name");
        // Every name has been parsed by now, so an unknown key returns its error before anything
        // is queued and leaves no key held.
        for (KeyCode key : keys) Input::QueueKey(key, true);
        Step(1);
        // Released in reverse order, the last key first. No frame is stepped after this, so the
        // releases wait in the queue for a later command that steps.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) Input::QueueKey(*it, false);
        return "ok";
    }
    if (command == "text" || command == "active") {
        if (args.empty()) return Error(std::string(command) + " needs a node");
        // Resolved as a query, because `active` could not answer "false" if an inactive node were
        // an error.
        const Lookup found = Resolve(args, false);
        if (!found.node) return Error(found.error);
        if (command == "active") return found.node->activeInHierarchy() ? "true" : "false";
        Text* t = FirstText(*found.node);
        if (!t) return Error("no text at or under '" + found.node->Path() + "'");
        return Quote(t->text());
    }
    if (command == "find") {
        if (args.empty()) return Error("find needs a name");
        // No match is not an error here: the answer is an empty array.
        return PathList(FindAll(args));
    }
    if (command == "tree") {
        if (args.empty()) return TreeJson(Scene::Root());
        const Lookup found = Resolve(args, false);
        if (!found.node) return Error(found.error);
        return TreeJson(*found.node);
    }
    if (command == "pref") return Pref(args);
    if (command == "clock") return Clock(args);
    if (command == "shot") return Shot(args);
    if (command == "played" || command == "opened") {
        OrderedJson list = OrderedJson::array();
        for (const std::string& e : command == "played" ? ActivityLog::TakePlayed() : ActivityLog::TakeOpened()) {
            list.push_back(e);
        }
        return DumpCompact(list);
    }
    if (command == "focus") {
        if (args != "lost" && args != "gained") return Error("focus lost|gained");
        AppFocus::Notify(args == "gained");
        return "ok";
    }
    if (command == "throw") {
        // A frame routine that fails on the next frame: how error reports are tried out.
        static RoutineOwner owner;
        // `owner` is static so that it still exists when the routine resumes, after this call has
        // returned.
        owner.StartRoutine(Co_Throw(std::string(args.empty() ? "driver throw" : args)));
        return "ok";
    }
    if (command == "quit") {
        quit_ = true;
        backend_.Quit();
        return "ok";
    }
    return Error("unknown command '" + std::string(command) + "'");
}

std::string Driver::Pointer(std::string_view command, std::string_view args) {
    if (args.empty()) return Error(std::string(command) + " needs a node");
    const Lookup found = Resolve(args, true);
    if (!found.node) return Error(found.error);
    // Copied before any frame is stepped: the press may move or destroy the node, so `found.node`
    // is not touched after this.
    const Vector2 centre = found.node->WorldRect().center();
    if (command == "tap" || command == "press") {
        // The press gets a frame of its own before the release is queued, so a tap takes two
        // frames.
        Input::QueuePointer(PointerPhase::Down, 0, centre);
        Step(1);
    }
    if (command == "tap" || command == "release") {
        // A release names its own node, which may differ from the pressed one. Moving there first
        // makes `press A`, `release B` act as a drag from A to B.
        Input::QueuePointer(PointerPhase::Move, 0, centre);
        Input::QueuePointer(PointerPhase::Up, 0, centre);
        Step(1);
    }
    return "ok";
}

std::string Driver::Pref(std::string_view args) {
    auto [verb, rest] = Split(args);
    if (verb == "get") {
        const std::string key(Trim(rest));
        if (key.empty()) return Error("pref get KEY");
        // Asking first keeps an absent key (null) apart from a stored empty text or a stored 0.
        if (!Prefs::HasKey(key)) return "null";
        // A value of the other kind reads as the default: that tells the kinds apart.
        static const std::string kAbsent = "\x01" "absent";
        // The answer shows the kind: text 5 comes back as "5" in quotes, int 5 as a bare 5.
        const std::string text = Prefs::GetString(key, kAbsent);
        if (text != kAbsent) return Quote(text);
        return std::to_string(Prefs::GetInt(key, 0));
    }
    if (verb == "set") {
        // The key is a single word here, whereas `get` and `delete` take the whole rest as the
        // key. With type text, a missing value stores an empty string.
        auto [key, typed] = Split(rest);
        auto [type, value] = Split(typed);
        if (key.empty() || type.empty()) return Error("pref set KEY int|text VALUE");
        if (type == "int") {
            int v = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            // Also refuses an empty value, trailing characters and numbers beyond int's range.
            if (ec != std::errc() || ptr != value.data() + value.size()) return Error("not an int: '" + std::string(value) + "'");
            Prefs::SetInt(std::string(key), v);
            return "ok";
        }
        if (type == "text") {
            Prefs::SetString(std::string(key), std::string(value));
            return "ok";
        }
        return Error("pref set KEY int|text VALUE");
    }
    if (verb == "delete") {
        const std::string key(Trim(rest));
        if (key.empty()) return Error("pref delete KEY");
        Prefs::DeleteKey(key);
        return "ok";
    }
    return Error("pref get KEY | pref set KEY int|text VALUE | pref delete KEY");
}

std::string Driver::Clock(std::string_view args) {
    auto [verb, value] = Split(args);
    if (verb == "set") {
        DateTime now;
        if (!DateTime::ParseIso(std::string(value), now)) return Error("not a date-time: '" + std::string(value) + "'");
        LocalClock::SetNow(now);
        return "ok";
    }
    if (verb == "advance") {
        double seconds = 0;
        // There is no sign check as in `wait`, so a negative number is passed on. Only the wall
        // clock is changed; no frame is stepped.
        if (!ParseNumber(value, seconds)) return Error("clock advance SECONDS");
        LocalClock::Advance(seconds);
        return "ok";
    }
    return Error("clock set ISO | clock advance SECONDS");
}

std::string Driver::Shot(std::string_view args) {
    const std::string path(args);
    if (path.empty()) return Error("shot FILE.png");
    Renderer& renderer = backend_.renderer();
    // Draws directly instead of calling Step, so the picture shows the scene as the last command
    // left it and no frame is run for it. The capture must follow the drawing.
    renderer.BeginFrame(Color::Black());
    Scene::Draw(renderer);
    renderer.EndFrame();
    const std::optional<RgbImage> image = Capture::FullScreen();
    if (!image) return Error("nothing to capture");
    if (!WritePng(*image, path)) return Error("cannot write '" + path + "'");
    return "ok";
}

} // namespace Platform
