// The SDL window backend: a resizable window showing the 720x1280 canvas
// letterboxed, mouse, touch, keyboard, text input and clipboard, on the real
// clock. No SDL types here.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace Platform {

// Nothing when no window can be opened; error then says why in one line.
std::unique_ptr<Backend> CreateWindowBackend(const std::string& title, std::string& error);

} // namespace Platform
