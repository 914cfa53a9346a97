// The scene-file names of the game's widgets, so screens can place them:
//   "FastButton"          a FastButton on the node; its effect image is the
//                         Image of a descendant called m_FxImage, when there is one
//   "PressedSoundButton"  a PressedSoundButton on the node
//   "Loading"             a Loading animating the label m_Loading
// Use them instead of "button" on the node.
#pragma once

void RegisterWidgetControllers();
