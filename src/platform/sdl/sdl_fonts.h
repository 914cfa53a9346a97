// The font fallback chain on SDL2_ttf, with the faces chosen by fontconfig:
// Noto Sans for Latin and the rest, Noto Sans CJK (KR for Hangul, JP for
// Kana, SC or TC for Han by the language hint), Noto Sans Thai for Thai.
// Shaping is HarfBuzz's (through SDL2_ttf), so Thai marks stack.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/font_service.h"

namespace Platform {

class SdlFonts : public FontService {
public:
    enum Face { kLatin = 0, kKorean, kJapanese, kChineseSimplified, kChineseTraditional, kThai, kFaceCount };

    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // False when not even one face could be found (an error is logged).
    bool ok() const { return ok_; }

    int FaceFor(char32_t codepoint, int previousFace) override;
    float Measure(int face, int pixelSize, FontStyle style, std::string_view utf8) override;
    FontMetrics Metrics(int face, int pixelSize) override;

    // The font of a face at a size and style (opened on first use); nothing
    // when the face has no file.
    TTF_Font* Font(int face, int pixelSize, FontStyle style);

    // Han characters take the Chinese, Japanese or Korean glyph forms of the
    // UI language ("zh-Hant", "ja", "ko"; anything else: simplified Chinese).
    static void SetLanguageHint(const std::string& bcp47Tag);

private:
    struct FaceFile {
        std::string path;
        long index = 0;
        std::string script;  // HarfBuzz script tag
    };
    bool Provides(int face, char32_t codepoint);
    int HanFace() const;

    FaceFile files_[kFaceCount];
    std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
    bool ok_ = false;
    bool fontconfigStarted_ = false;
};

} // namespace Platform
