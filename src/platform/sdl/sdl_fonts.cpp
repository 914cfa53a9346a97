/*
 * Chooses a face for each character and opens the SDL_ttf fonts that measure and draw it. The
 * constructor asks fontconfig once for the file behind each face. FaceFor then sorts a character
 * by Unicode range, checks that the face has the glyph and otherwise tries the others. Glyph
 * checks, Measure and Metrics get their fonts from Font, which caches them by face, size and
 * style. The language hint and the count of fontconfig users are shared by all instances.
 */
#include "platform/sdl/sdl_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string_view>

#include "platform/logger.h"

namespace Platform {
namespace {

// Instances alive that started fontconfig; the last one gives its caches back.
int& FontconfigUsers() {
    static int users = 0;
    return users;
}

std::string& LanguageHint() {
    static std::string hint;
    return hint;
}

struct Wanted {
    const char* family;
    const char* language;  // fontconfig's lang, so the right face of a collection comes back
    const char* script;
};

// Indexed by SdlFonts::Face, so the rows must keep the order of that enum.
constexpr Wanted kWanted[SdlFonts::kFaceCount] = {
    {"Noto Sans", "en", "Latn"},
    {"Noto Sans CJK KR", "ko", "Hang"},
    {"Noto Sans CJK JP", "ja", "Kana"},
    {"Noto Sans CJK SC", "zh-cn", "Hani"},
    {"Noto Sans CJK TC", "zh-tw", "Hani"},
    {"Noto Sans Thai", "th", "Thai"},
};

// The file fontconfig picks for a family; empty when it offers only another family.
bool MatchFamily(const Wanted& wanted, std::string& path, long& index) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(wanted.language));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    // fontconfig answers with its nearest font even when the family is not installed, so the name
    // is compared before the match counts.
    bool found = false;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int faceIndex = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // A collection lists several family names; accept the match when any is ours.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (std::string_view(reinterpret_cast<const char*>(family)) == wanted.family) found = true;
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        if (found) {
            // Copied while match is alive, since file points into it. The outputs stay untouched
            // when the family is not found.
            path = reinterpret_cast<const char*>(file);
            index = faceIndex;
        }
    }
    FcPatternDestroy(match);
    return found;
}

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool IsHangul(char32_t c) {
    return InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3130, 0x318F) || InRange(c, 0xA960, 0xA97F) ||
           InRange(c, 0xAC00, 0xD7FF);
}
// The half-width katakana at the end also lie in IsCjkShared's range, so FaceFor must test for
// kana first.
bool IsKana(char32_t c) {
    return InRange(c, 0x3040, 0x30FF) || InRange(c, 0x31F0, 0x31FF) || InRange(c, 0xFF65, 0xFF9F);
}
bool IsHan(char32_t c) {
    return InRange(c, 0x2E80, 0x2FFF) || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0x4E00, 0x9FFF) ||
           InRange(c, 0xF900, 0xFAFF) || InRange(c, 0x20000, 0x3FFFF);
}
// CJK punctuation and full-width forms: drawn by the CJK face in use.
bool IsCjkShared(char32_t c) { return InRange(c, 0x3000, 0x303F) || InRange(c, 0xFF00, 0xFFEF); }
bool IsThai(char32_t c) { return InRange(c, 0x0E00, 0x0E7F); }
// Marks and joiners stay with the character before them.
bool IsAttached(char32_t c) {
    return InRange(c, 0x0300, 0x036F) || c == 0x200C || c == 0x200D || InRange(c, 0xFE00, 0xFE0F);
}
// Relies on the four CJK faces standing next to each other in the enum.
bool IsCjkFace(int face) { return face >= SdlFonts::kKorean && face <= SdlFonts::kChineseTraditional; }

int StyleFlags(FontStyle style) {
    int flags = TTF_STYLE_NORMAL;
    // Bit 1 is bold and bit 2 italic, so a style value of 3 sets both.
    if (static_cast<int>(style) & 1) flags |= TTF_STYLE_BOLD;
    if (static_cast<int>(style) & 2) flags |= TTF_STYLE_ITALIC;
    return flags;
}

} // namespace

SdlFonts::SdlFonts() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Debug::LogErrorf("Text: the font library did not start: {}", TTF_GetError());
        return;
    }
    if (!FcInit()) {
        Debug::LogError("Text: fontconfig did not start; no fonts");
        return;
    }
    fontconfigStarted_ = true;
    ++FontconfigUsers();
    for (int f = 0; f < kFaceCount; ++f) {
        files_[f].script = kWanted[f].script;
        if (MatchFamily(kWanted[f], files_[f].path, files_[f].index)) {
            // One face is enough; those not found keep an empty path, for which Font returns null.
            ok_ = true;
        } else {
            Debug::LogWarningf("Text: font '{}' not found; its script falls back to other faces", kWanted[f].family);
        }
    }
    if (!ok_) Debug::LogError("Text: none of the Noto fonts was found (fonts-noto-core, fonts-noto-cjk)");
}

SdlFonts::~SdlFonts() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
    // Gives back fontconfig's caches, so leak checkers see a clean exit.
    if (fontconfigStarted_ && --FontconfigUsers() == 0) FcFini();
}

void SdlFonts::SetLanguageHint(const std::string& bcp47Tag) { LanguageHint() = bcp47Tag; }

int SdlFonts::HanFace() const {
    const std::string& hint = LanguageHint();
    // Tests the start of the tag, so "ja-JP" counts as "ja". Below, "zh-Hant-HK" is traditional by
    // its script part, while "zh-TW" and "zh-HK" must match whole.
    if (hint.rfind("ja", 0) == 0) return kJapanese;
    if (hint.rfind("ko", 0) == 0) return kKorean;
    if (hint.find("Hant") != std::string::npos || hint == "zh-TW" || hint == "zh-HK") return kChineseTraditional;
    return kChineseSimplified;
}

TTF_Font* SdlFonts::Font(int face, int pixelSize, FontStyle style) {
    if (face < 0 || face >= kFaceCount || files_[face].path.empty()) return nullptr;
    // Clamped before the key is built, so sizes 0 and 1 share one cached font.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_tuple(face, pixelSize, static_cast<int>(style));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(files_[face].path.c_str(), pixelSize, files_[face].index);
    if (!font) {
        Debug::LogErrorf("Text: cannot open '{}': {}", files_[face].path, TTF_GetError());
    } else {
        TTF_SetFontStyle(font, StyleFlags(style));
        TTF_SetFontScriptName(font, files_[face].script.c_str());
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A failed open is stored as null too, so it is logged once per key and not retried on later
    // calls.
    fonts_[key] = font;
    return font;
}

bool SdlFonts::Provides(int face, char32_t codepoint) {
    // Coverage does not depend on size or style, so one small font per face serves these checks.
    TTF_Font* probe = Font(face, 16, FontStyle::Normal);
    return probe && TTF_GlyphIsProvided32(probe, codepoint);
}

int SdlFonts::FaceFor(char32_t c, int previousFace) {
    int wanted = kLatin;
    // A mark or space keeps the face before it, so a space between two Thai words does not switch
    // to Latin and back.
    if (IsAttached(c) || (c == ' ' && previousFace >= 0)) {
        wanted = previousFace >= 0 ? previousFace : kLatin;
    } else if (IsThai(c)) {
        wanted = kThai;
    } else if (IsHangul(c)) {
        wanted = kKorean;
    } else if (IsKana(c)) {
        wanted = kJapanese;
    } else if (IsHan(c)) {
        // Han after kana stays Japanese, and after Chinese keeps that form. After Korean, Latin or
        // nothing, the language hint decides.
        wanted = IsCjkFace(previousFace) && previousFace != kKorean ? previousFace : HanFace();
    } else if (IsCjkShared(c)) {
        // Unlike Han characters, shared punctuation also stays with a Korean face.
        wanted = IsCjkFace(previousFace) ? previousFace : HanFace();
    }
    if (Provides(wanted, c)) return wanted;
    static constexpr int kOrder[] = {kLatin, kChineseSimplified, kJapanese, kKorean, kChineseTraditional, kThai};
    for (int f : kOrder) {
        if (f != wanted && Provides(f, c)) return f;
    }
    // No face has the glyph: the wanted one is still returned if it has a file, otherwise Latin.
    return files_[wanted].path.empty() ? kLatin : wanted;
}

float SdlFonts::Measure(int face, int pixelSize, FontStyle style, std::string_view utf8) {
    TTF_Font* font = Font(face, pixelSize, style);
    if (!font || utf8.empty()) return 0;
    // A string_view need not end in a zero byte, which SDL_ttf's C string needs.
    const std::string text(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

FontMetrics SdlFonts::Metrics(int face, int pixelSize) {
    TTF_Font* font = Font(face, pixelSize, FontStyle::Normal);
    if (!font) font = Font(kLatin, pixelSize, FontStyle::Normal);
    // With no font at all, the numbers come from the size alone: 20 gives ascent 20, descent 0 and
    // line height 20.
    if (!font) return {static_cast<float>(pixelSize), 0, static_cast<float>(pixelSize)};
    // SDL_ttf reports the descent as a negative number below the baseline; it is returned as a
    // positive distance, -5 becoming 5.
    return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font)),
            static_cast<float>(TTF_FontLineSkip(font))};
}

} // namespace Platform
