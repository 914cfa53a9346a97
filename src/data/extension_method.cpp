/*
 * Reads JSON documents and converts table text into numbers, booleans and localised text. Both
 * document parsers check the nesting depth before parsing, and the table parser keeps decimal
 * numbers as the text they were written in. MemberText brings a member back to text for the
 * converters, which give 0 for text that is not wholly a number. Locale picks the column of the
 * current language and falls back to the key.
 */
#include "data/extension_method.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "data/app_facts.h"
#include "data/locale_text.h"

namespace VornUtil {

namespace {

// The result is a view into the caller's text and is valid only as long as that text. Blanks
// between characters stay, so "1 2" later fails as a number.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// from_chars takes no leading '+'; a '+' followed by a '-' must still fail.
std::string_view DropPlus(std::string_view text) {
    // "+5" becomes "5". "+-5", "++5" and a lone "+" are left whole, and from_chars then rejects
    // them.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        return text.substr(1);
    }
    return text;
}

template <typename Integer>
Integer ReadInteger(std::string_view text) {
    const auto digits = DropPlus(Trim(text));
    Integer value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
    // Both tests are needed. from_chars stops quietly at the first character that is no digit, so
    // "12abc" would pass as 12 without the end check. A value out of range sets the error:
    // "2147483648" read as int32_t gives 0, not a clamped number.
    if (ec != std::errc{} || ptr != end) {
        return 0;
    }
    return value;
}

template <typename Real>
Real ReadReal(std::string_view text) {
    const auto number = DropPlus(Trim(text));
    // from_chars also reads "inf" and "nan"; a table number is digits.
    const size_t lead = (!number.empty() && number[0] == '-') ? 1 : 0;
    // The first character after an optional minus must be a digit or a point. "-.5" passes, while
    // "-inf", a lone "-" and empty text give 0.
    if (number.size() <= lead || !(number[lead] == '.' || (number[lead] >= '0' && number[lead] <= '9'))) {
        return 0;
    }
    Real value = 0;
    const auto* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
    // An exponent is accepted, so "1.5e3" gives 1500; trailing characters or a value out of range
    // give 0.
    if (ec != std::errc{} || ptr != end) {
        return 0;
    }
    return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the process locale.
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool TooDeep(std::string_view text) {
    // Measured on the raw text, before a parser builds anything from it. A document exactly at the
    // limit is still read.
    if (Platform::JsonNestingDepth(text, ExtensionMethod::kMaxJsonDepth) <= ExtensionMethod::kMaxJsonDepth) {
        return false;
    }
    Debug::LogError(
        fmt::format("[JSON] a document nested deeper than {} levels is not read", ExtensionMethod::kMaxJsonDepth));
    return true;
}

// Builds the document as the document model's own parser does, except that a
// decimal number becomes a string holding its token.
// NOLINTNEXTLINE(bugprone-exception-escape): its destructor throws only where json's does (out of memory)
class TokenKeepingBuilder final : public nlohmann::json_sax<Platform::OrderedJson> {
public:
    using Json = Platform::OrderedJson;

    Json root;

    bool null() override { return Place(nullptr) != nullptr; }
    bool boolean(bool value) override { return Place(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return Place(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return Place(value) != nullptr; }
    // The converted double is ignored in favour of the token. A value written 0.10 stays "0.10",
    // and FloatValue and DoubleValue each round from the written digits.
    bool number_float(number_float_t, const string_t& token) override { return Place(token) != nullptr; }
    bool string(string_t& value) override { return Place(std::move(value)) != nullptr; }
    bool binary(binary_t& value) override { return Place(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) override {
        open_.push_back(Place(Json::object()));
        return true;
    }
    bool key(string_t& name) override {
        // Creates the member, or finds it when the name is repeated, so the last value wins. The
        // pointer is used by the next Place, before another member can be added to this object and
        // move its elements.
        member_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        open_.push_back(Place(Json::array()));
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    // Returning false makes sax_parse fail, and ParseTableDocument then discards the partly built
    // root.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A container stays where it is while it is open: its parent changes only
    // after it is closed.
    Json* Place(Json value) {
        // With no container open, the value is the document itself, which may also be a plain
        // number or string.
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    // The containers begun but not yet ended, innermost last; a new value goes into the last one.
    std::vector<Json*> open_;
    Json* member_ = nullptr;
};

} // namespace

std::optional<Platform::OrderedJson> ExtensionMethod::ParseDocument(std::string_view text) {
    if (TooDeep(text)) {
        return std::nullopt;
    }
    return Platform::ParseJson(text);
}

// Differs from ParseDocument in its decimals: a member written 1.50 arrives as the string "1.50",
// while 2 stays an integer.
std::optional<Platform::OrderedJson> ExtensionMethod::ParseTableDocument(std::string_view text) {
    if (TooDeep(text)) {
        return std::nullopt;
    }
    TokenKeepingBuilder builder;
    if (!Platform::OrderedJson::sax_parse(text.begin(), text.end(), &builder)) {
        return std::nullopt;
    }
    return std::move(builder.root);
}

bool ExtensionMethod::IsNullOrEmpty(const std::string* text) {
    return text == nullptr || IsNullOrEmpty(std::string_view(*text));
}

bool ExtensionMethod::IsNullOrEmpty(std::string_view text) {
    // The text "null" counts as empty, but only in this exact spelling; "NULL" does not.
    return text.empty() || text == "null";
}

int ExtensionMethod::IntValue(std::string_view text) { return ReadInteger<int32_t>(text); }

long long ExtensionMethod::LongValue(std::string_view text) { return ReadInteger<int64_t>(text); }

float ExtensionMethod::FloatValue(std::string_view text) { return ReadReal<float>(text); }

double ExtensionMethod::DoubleValue(std::string_view text) { return ReadReal<double>(text); }

bool ExtensionMethod::BoolValue(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // Any other text is true, including "0". Blanks are not trimmed, so "false" followed by a
    // space is true as well.
    return !EqualsIgnoreCase(text, "false");
}

std::string ExtensionMethod::MemberText(const Platform::OrderedJson& object, std::string_view name) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(std::string(name));
    if (it == object.end()) {
        return {};
    }
    switch (it->type()) {
    case Platform::OrderedJson::value_t::string:
        // Returned directly because dump would put quotes around a string.
        return it->get_ref<const std::string&>();
    case Platform::OrderedJson::value_t::number_integer:
    case Platform::OrderedJson::value_t::number_unsigned:
    case Platform::OrderedJson::value_t::number_float:
    case Platform::OrderedJson::value_t::boolean:
        return it->dump();
    default:
        // Null, an object or an array gives empty text, the same as an absent member.
        return {};
    }
}

std::string ExtensionMethod::Locale(const std::string& key, std::string_view mark, std::string_view value) {
    return Fill(Locale(key), mark, value);
}

std::string ExtensionMethod::Fill(std::string text, std::string_view mark, std::string_view value) {
    // An empty mark is found at every position, so with an empty value the loop below would not
    // end.
    if (mark.empty()) return text;
    // The search resumes behind the inserted value, so a mark inside the value is not replaced
    // again. With "x#y", mark "#" and value "##", the match at 1 gives "x##y" and the search goes
    // on from 3 and finds nothing.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

std::string ExtensionMethod::Locale(const std::string& key) {
    const auto row = Statics::Locale::Get(key);
    if (!row) {
        return key;
    }
    using L = ELanguage;
    // A row whose column is empty gives empty text; the key is returned only for an unknown row or
    // while no language is chosen.
    switch (AppFacts::Language()) {
    case L::En: return row->en;
    case L::Ko: return row->ko;
    case L::Ja: return row->ja;
    case L::Zh_Simp: return row->zh_simp;
    case L::Zh_Trad: return row->zh_trad;
    case L::De: return row->de;
    case L::Fr: return row->fr;
    case L::Es: return row->es;
    case L::Th: return row->th;
    case L::Id: return row->id_;
    case L::None: break;
    }
    return key;
}

} // namespace VornUtil
