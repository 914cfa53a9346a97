// The device culture through ICU: the general date-time text (short date, a
// space, long time) and its lenient parse, culture-aware string compare, the
// system language, and number patterns. The current culture is settable
// ("ko-KR", "th-TH"); by default it comes from the environment (LC_ALL,
// LC_TIME, LANG; "en-US" when none names a language).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/local_clock.h"

namespace Platform {

class Culture {
public:
    static void SetCurrent(const std::string& bcp47Tag);
    static std::string Current();

    // The culture's general date-time pattern, in the culture's own calendar
    // (Buddhist years under th-TH).
    static std::string FormatGeneral(const DateTime& time);
    // Lenient parse with the current culture (the general text, the short date
    // alone as midnight, or the invariant ISO form); nothing when the text does
    // not parse as a whole.
    static std::optional<DateTime> ParseGeneral(std::string_view text);

    // <0, 0, >0 in the current culture's collation order.
    static int Compare(std::string_view a, std::string_view b);

    // "#,##0"-style grouping of an integer in the invariant culture ("1,234").
    static std::string FormatGrouped(long long value);

    // The device language as a BCP 47 tag ("ko-KR", "zh-Hant-TW", "pt-BR").
    // Settable for tests ("" returns to the environment); by default from
    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, else "en-US".
    static std::string SystemLanguage();
    static void SetSystemLanguage(const std::string& bcp47Tag);

    // Lower-cases one UTF-8 text with the current culture's rules.
    static std::string ToLower(std::string_view text);
    static std::string ToUpper(std::string_view text);
};

} // namespace Platform
