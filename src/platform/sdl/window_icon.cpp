/*
 * Names the window for the desktop and gives it a picture; a missing or unreadable icon costs a
 * logged warning and nothing else.
 */
#include "platform/sdl/window_icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/logger.h"
#include "platform/resources.h"

namespace Platform {

void SetWindowClassHints() {
    // Hints, so a user's own environment variables still win.
    SDL_SetHintWithPriority("SDL_VIDEO_X11_WMCLASS", "wordlace", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_WMCLASS", "wordlace", SDL_HINT_DEFAULT);
}

void SetWindowIcon(SDL_Window* window) {
    const auto file = Resources::Find("texture/app_icon_share");
    if (!file) {
        Debug::LogWarning("Window: no app icon (texture/app_icon_share); the desktop's default is shown");
        return;
    }
    SDL_Surface* icon = IMG_Load(file->c_str());
    if (!icon) {
        Debug::LogWarningf("Window: the app icon cannot be read: {}", IMG_GetError());
        return;
    }
    // SDL keeps its own copy of the pixels, so the surface is freed here right after the call.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace Platform
