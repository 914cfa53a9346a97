#include "platform/culture.h"

#include "platform/logger.h"

#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace Platform {
namespace {

// DateTime ticks of 1970-01-01, the epoch of ICU's UDate.
constexpr int64_t kUnixEpochTicks = 62'135'596'800'000;

// "ko_KR.UTF-8@euro" -> "ko-KR"; "" for C, POSIX and unset values.
std::string TagFromPosix(const char* value) {
    if (!value || !*value) return "";
    std::string posix(value);
    posix = posix.substr(0, posix.find_first_of(".@:"));
    if (posix.empty() || posix == "C" || posix == "POSIX") return "";
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(posix.c_str());
    if (locale.isBogus() || !*locale.getLanguage()) return "";
    // Chinese is told apart by script ("zh-Hant-TW"), so fill it in from the region.
    if (std::string(locale.getLanguage()) == "zh" && !*locale.getScript()) {
        locale.addLikelySubtags(status);
        status = U_ZERO_ERROR;
    }
    const std::string tag = locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? tag : "";
}

std::string TagFromEnvironment(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        // LANGUAGE is a priority list ("de_DE:en"); its first entry counts.
        if (std::string tag = TagFromPosix(value); !tag.empty()) return tag;
    }
    return "en-US";
}

struct CultureState {
    std::recursive_mutex mutex;
    std::string tag;
    std::string systemLanguage;
    icu::Locale locale;
    std::unique_ptr<icu::SimpleDateFormat> general; // short date + long time
    std::unique_ptr<icu::SimpleDateFormat> dateOnly;
    std::unique_ptr<icu::Collator> collator;
};

CultureState& State() {
    static CultureState state;
    return state;
}

// Years are written with four digits at least ("yyyy"): a two-digit year names
// no year, and ICU reads any two-digit year as one near today, so a stored
// year 41 would come back as 2041.
icu::UnicodeString FullYears(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u'y') {
            int32_t run = 0;
            while (i + run < pattern.length() && pattern.charAt(i + run) == u'y') ++run;
            out.append(run <= 2 ? icu::UnicodeString(u"yyyy") : icu::UnicodeString(pattern, i, run));
            i += run;
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

icu::UnicodeString PatternOf(icu::DateFormat* format) {
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
    return pattern;
}

// A formatter for pattern in locale's own calendar, on naive local time:
// UTC so no zone rule shifts the value, and Gregorian rules back to year 1.
std::unique_ptr<icu::SimpleDateFormat> MakeFormat(const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
    if (U_FAILURE(status)) return nullptr;
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get()))
        gregorian->setGregorianChange(-8.64e15, status);
    format->adoptCalendar(calendar.release());
    // Lenient about blanks, case and punctuation (ICU's default), strict about
    // field ranges: "13/45/2026" is no date rather than one in 2027.
    format->setCalendarLenient(false);
    return format;
}

// Builds the formatters of tag; the caller holds the lock.
void LoadLocked(CultureState& s, const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus()) {
        Debug::LogErrorf("Unknown culture {}; using en-US", tag);
        status = U_ZERO_ERROR;
        locale = icu::Locale("en", "US");
    }
    s.tag = tag;
    s.locale = locale;
    std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    // ICU's medium time is the culture's time with seconds and without a zone.
    std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    const icu::UnicodeString datePattern = date ? FullYears(PatternOf(date.get())) : u"yyyy-MM-dd";
    icu::UnicodeString timePattern = time ? PatternOf(time.get()) : u"HH:mm:ss";
    // Newer CLDR puts a narrow no-break space before "PM"; stored and typed
    // texts use a plain one.
    timePattern.findAndReplace(u"\u202F", u" ").findAndReplace(u"\u00A0", u" ");
    s.general = MakeFormat(datePattern + u" " + timePattern, locale);
    s.dateOnly = MakeFormat(datePattern, locale);
    s.collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) s.collator.reset();
}

CultureState& Ready() {
    CultureState& s = State();
    if (!s.general && s.tag.empty()) LoadLocked(s, TagFromEnvironment({"LC_ALL", "LC_TIME", "LANG"}));
    return s;
}

UDate ToUDate(const DateTime& time) { return static_cast<UDate>(time.Ticks() - kUnixEpochTicks); }

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<DateTime> ParseWith(icu::SimpleDateFormat* format, const icu::UnicodeString& text) {
    if (!format) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate date = format->parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() == 0) return std::nullopt;
    // The whole text must be a date; trailing blanks are fine, trailing words are not.
    for (int32_t i = position.getIndex(); i < text.length(); ++i)
        if (!u_isUWhiteSpace(text.charAt(i))) return std::nullopt;
    const double ticks = date + static_cast<double>(kUnixEpochTicks);
    if (ticks < 0 || ticks >= 315'537'897'600'000.0) return std::nullopt; // years 1..9999
    return DateTime::FromTicks(static_cast<int64_t>(ticks));
}

} // namespace

void Culture::SetCurrent(const std::string& bcp47Tag) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s, bcp47Tag);
}

std::string Culture::Current() {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    return Ready().tag;
}

std::string Culture::FormatGeneral(const DateTime& time) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    Ready();
    if (!s.general) return time.ToIso();
    icu::UnicodeString text;
    s.general->format(ToUDate(time), text);
    return Utf8(text);
}

std::optional<DateTime> Culture::ParseGeneral(std::string_view text) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    Ready();
    std::string trimmed(text);
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    if (trimmed.empty()) return std::nullopt;
    // Also the date alone (midnight) and the invariant ISO form, as a lenient
    // parser of the culture's text accepts both.
    DateTime iso;
    if (DateTime::ParseIso(trimmed.substr(0, trimmed.find_last_not_of(" \t\r\n") + 1), iso)) return iso;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(trimmed);
    if (auto parsed = ParseWith(s.general.get(), unicode)) return parsed;
    return ParseWith(s.dateOnly.get(), unicode);
}

int Culture::Compare(std::string_view a, std::string_view b) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    Ready();
    if (!s.collator) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = s.collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                                            status);
    return static_cast<int>(result);
}

std::string Culture::FormatGrouped(long long value) {
    const std::string digits = std::to_string(value);
    const size_t start = digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, start);
    for (size_t i = start; i < digits.size(); ++i) {
        if (i > start && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Culture::SystemLanguage() {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.systemLanguage.empty()) s.systemLanguage = TagFromEnvironment({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    return s.systemLanguage;
}

void Culture::SetSystemLanguage(const std::string& bcp47Tag) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    s.systemLanguage = bcp47Tag;
}

std::string Culture::ToLower(std::string_view text) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return Utf8(unicode.toLower(Ready().locale));
}

std::string Culture::ToUpper(std::string_view text) {
    CultureState& s = State();
    std::lock_guard lock(s.mutex);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return Utf8(unicode.toUpper(Ready().locale));
}

} // namespace Platform
