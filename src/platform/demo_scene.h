// The demo scene (assets/scenes/demo.json): a panel, a text in all ten UI
// scripts, a button that counts clicks, a popup over a modal blocker and a
// list of 200 rows. It proves every widget and the driver until the game's
// own screens exist.
#pragma once

#include <string>

namespace Platform {

class Node;

// Registers the demo's controller with the scene files (once is enough).
void RegisterDemoScene();
// Builds the scene file "scenes/<name>" under the canvas; the scene's root, or
// nothing when the file is missing or broken (logged).
Node* ShowSceneFile(const std::string& name);

} // namespace Platform
