// The automation driver: runs the app headless on stepped clocks and answers
// one line per command on its output, flushed at once, so a test (or a
// person) can converse with it. Independent of the game: it sees the scene,
// the store, the clocks and the activity log only.
//
//   frames N | wait SECONDS        ok, after stepping (1/60 s a frame)
//   tap|press|release NAME_OR_PATH ok (pointer down+up / down / up at the centre)
//   key NAME                       ok (back, escape, backspace, return, tab, space, a-z, the
//                                  arrows, f1, f11, ?); "shift+tab", "alt+return" hold the first
//   text NAME_OR_PATH              the first text at or under the node, JSON-quoted
//   active NAME_OR_PATH            true | false (active in the hierarchy)
//   find NAME                      the paths of every node so named, a JSON array
//   tree [PATH]                    the subtree as JSON: name, active, text, children
//   pref get KEY                   the stored value as JSON (null when absent)
//   pref set KEY int|text VALUE    ok
//   clock set ISO | clock advance SECONDS   ok (the local wall clock)
//   shot FILE.png                  ok, after drawing the frame into a PNG
//   played | opened                sounds played / links opened since last asked, a JSON list
//   focus lost|gained              ok (the window losing or regaining focus)
//   throw [MESSAGE]                ok; a frame routine throws MESSAGE on the next frame
//   quit                           ok, then the driver stops (exit status 0)
// A line starting with "#" is a comment, as is anything after " #" (except in
// `pref set`, whose value is the rest of the line). Empty lines and comments
// get no answer. A name is looked up among active nodes and must be unique; a
// path ("PopupStageClear/OnRight") narrows it: it matches the end of a node's
// path, and "/..." is a path from the top. A bad command answers
// "error: ..." and the driver goes on.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"

namespace Platform {

class Backend;
class Node;

class Driver {
public:
    Driver(Backend& backend, std::ostream& out);

    // One line; false once `quit` was given.
    bool Execute(std::string_view line);
    // Lines until `quit` or the end of input; the exit status.
    int Run(std::istream& in);
    bool quit() const { return quit_; }

    struct Lookup {
        Node* node = nullptr;
        std::string error;  // set when node is none
    };
    // For actions the node must be active; queries take an inactive node
    // when it is the only match.
    static Lookup Resolve(std::string_view nameOrPath, bool forAction);
    // Every node (active or not) whose path ends with nameOrPath.
    static std::vector<Node*> FindAll(std::string_view nameOrPath);
    // The subtree as one JSON line.
    static std::string TreeJson(const Node& node);

private:
    std::string Dispatch(std::string_view command, std::string_view args);
    std::string Step(int frames);
    static Routine Co_Throw(std::string message);
    std::string Pointer(std::string_view command, std::string_view args);
    std::string Pref(std::string_view args);
    std::string Clock(std::string_view args);
    std::string Shot(std::string_view args);

    Backend& backend_;
    std::ostream& out_;
    bool quit_ = false;
};

} // namespace Platform
