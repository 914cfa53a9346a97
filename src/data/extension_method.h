// The maker's utility class: presence test, number readers, the JSON row
// binding and localised text.
//
// Number readers accept optional surrounding white space and a sign, and read
// decimals with a fixed "." whatever the culture; anything else reads as 0.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/logger.h"

namespace VornUtil {

class ExtensionMethod {
public:
    // True for none, the empty text and the four letters "null".
    static bool IsNullOrEmpty(const std::string* text);
    static bool IsNullOrEmpty(std::string_view text);

    static int IntValue(std::string_view text);
    static long long LongValue(std::string_view text);
    static float FloatValue(std::string_view text);
    static double DoubleValue(std::string_view text);

    // A boolean column: "true"/"false" in any letter case; any other non-empty
    // text counts as true, the empty text as false.
    static bool BoolValue(std::string_view text);

    // The text of an object member: a string's content, the token of a number
    // (decimals keep their token only in a ParseTableDocument document) or a
    // boolean; empty for an absent member, null, an array or an object.
    static std::string MemberText(const Platform::OrderedJson& object, std::string_view name);

    // Parses a JSON document nested at most kMaxJsonDepth deep; nothing for
    // text that is not JSON or nests deeper (one error line). Deeply nested
    // values are copied recursively by the document model, so a hostile text
    // of a few hundred kilobytes could otherwise exhaust the stack.
    static constexpr int kMaxJsonDepth = 64;
    static std::optional<Platform::OrderedJson> ParseDocument(std::string_view text);
    // The same for a table document, except that a decimal number is kept as
    // a string of its token: a row binds the number's text as written, so a
    // text column holding 1.10 reads "1.10", not "1.1".
    static std::optional<Platform::OrderedJson> ParseTableDocument(std::string_view text);

    // Binds every column of the row type (its field table T::Fields(), the
    // base columns included) from the object. False, with "Not JsonClass!!!"
    // logged, when there is no object.
    template <typename T>
    static bool DecodeTo(const Platform::OrderedJson* object, T& row) {
        if (object == nullptr || !object->is_object()) {
            Debug::LogError("Not JsonClass!!!");
            return false;
        }
        for (const auto& field : T::Fields()) {
            field.Bind(row, *object);
        }
        return true;
    }

    // The text of `key` in the current language; the key itself when the
    // locale table has no such row or no language is chosen.
    static std::string Locale(const std::string& key);
    // The text of `key` with every placeholder `mark` ("{n}") replaced by value.
    static std::string Locale(const std::string& key, std::string_view mark, std::string_view value);
    // text with every `mark` replaced by value.
    static std::string Fill(std::string text, std::string_view mark, std::string_view value);

    // Shuffles in place in five passes; each pass swaps every entry of the
    // first half with a random entry of the second half (shuffle_string_list.cpp).
    static void ShuffleStringList(std::span<std::string> array);
};

} // namespace VornUtil
