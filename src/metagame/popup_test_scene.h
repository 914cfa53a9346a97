// The popup test scene (assets/scenes/popup_test.json, `wordlace --scene
// popup_test`): buttons that open an alert and a confirm with texts of the
// locale table, language buttons, a status line naming the last event, and
// the back key closing the top popup. For the automation driver and for
// looking at the popups; not part of the game's flow.
#pragma once

// Registers the scene's controller, the popup kinds and the widgets.
void RegisterPopupTestScene();
