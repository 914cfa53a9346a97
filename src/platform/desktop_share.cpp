/*
 * Saves an optional picture under a free name, then puts the text on the clipboard. The picture
 * comes first, so a failed save leaves the clipboard as it was. When the clipboard fails instead,
 * the saved picture stays and the result carries its path, but `shared` is not set.
 */
#include "platform/desktop_share.h"

#include <filesystem>

#include <fmt/format.h>

#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/paths.h"

namespace Platform {

std::string DesktopShareSheet::PictureName(const std::string& dir) {
    const DateTime now = LocalClock::Now();
    const std::string stem =
        fmt::format("wordlace-{:04}{:02}{:02}-{:02}{:02}{:02}", now.year, now.month, now.day, now.hour, now.minute,
                    now.second);
    std::string name = stem + ".png";
    std::error_code error;
    // The count starts at 2 because the bare stem is the first name: a second share within one
    // second gets "-2". If the check itself fails, exists returns false and the loop ends.
    for (int n = 2; std::filesystem::exists(std::filesystem::path(dir) / name, error); ++n)
        name = fmt::format("{}-{}.png", stem, n);
    return name;
}

ShareResult DesktopShareSheet::Share(const std::string& text, const std::string&, const RgbImage* picture) {
    ShareResult result;
    if (picture && !picture->empty()) {
        const std::string dir = Paths::PicturesDir();
        if (!Paths::EnsureDir(dir)) {
            Debug::LogError("Share: the picture cannot be saved; nothing shared");
            return result;
        }
        const std::string path = dir + "/" + PictureName(dir);
        if (!WritePng(*picture, path)) {
            // A failed write can leave a partial file; there may also be none, so the removal's
            // own error is dropped.
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            Debug::LogError("Share: the picture cannot be saved; nothing shared");
            return result;
        }
        result.picturePath = path;
    }
    Clipboard::SetText(text);
    // Reading the text back is the test of success; a clipboard that alters it counts as failed.
    if (Clipboard::GetText() != text) {
        Debug::LogError("Share: the text could not be put on the clipboard; nothing shared");
        return result;
    }
    result.shared = true;
    Debug::Logf("Share: text on the clipboard{}", result.picturePath.empty() ? "" : ", picture at " + result.picturePath);
    return result;
}

} // namespace Platform
