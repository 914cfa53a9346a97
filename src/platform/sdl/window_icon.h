// The window's icon and class: what the desktop shows in its task bar and
// matches against the installed desktop entry (StartupWMClass=wordlace).
#pragma once

struct SDL_Window;

namespace Platform {

// Before SDL_Init: the X11/Wayland class names.
void SetWindowClassHints();
// The app icon from the resources; one logged warning when it is missing.
void SetWindowIcon(SDL_Window* window);

} // namespace Platform
