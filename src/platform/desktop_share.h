// Sharing on the desktop: the picture saved as a PNG under the pictures
// folder (Paths::PicturesDir), the text put on the clipboard. A share
// counts only when both happened; the caller tells the player where the
// picture is. The target app of a phone does not exist here and is ignored.
#pragma once

#include "platform/share.h"

namespace Platform {

class DesktopShareSheet : public ShareSheet {
public:
    ShareResult Share(const std::string& text, const std::string& targetApp, const RgbImage* picture) override;

    // "wordlace-YYYYMMDD-HHMMSS.png" of the local time, with "-2", "-3", ...
    // when such a file exists already.
    static std::string PictureName(const std::string& dir);
};

} // namespace Platform
