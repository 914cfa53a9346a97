// The JSON document model (nlohmann-json) and small typed readers with defaults.
// Use OrderedJson where member order is part of the format (records, tables).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Deepest nesting ParseJson accepts; our documents are a few levels deep.
inline constexpr int kMaxJsonDepth = 128;

// Deepest nesting of arrays and objects in text, brackets inside strings not
// counted; stops counting once past limit.
int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// Parses text; nothing (and no exception) when it is not JSON or nests deeper
// than kMaxJsonDepth (one logged error).
std::optional<OrderedJson> ParseJson(std::string_view text);

// Compact serialisation: no whitespace, UTF-8 kept as is, invalid UTF-8 replaced.
std::string DumpCompact(const OrderedJson& value);

// Typed member reads with a default for a missing member or a wrong type.
int ReadInt(const OrderedJson& object, std::string_view member, int fallback = 0);
long long ReadLong(const OrderedJson& object, std::string_view member, long long fallback = 0);
double ReadDouble(const OrderedJson& object, std::string_view member, double fallback = 0);
bool ReadBool(const OrderedJson& object, std::string_view member, bool fallback = false);
std::string ReadString(const OrderedJson& object, std::string_view member, const std::string& fallback = "");

// --- The record serializer -------------------------------------------------
//
// A record lists its fields, in declaration order, in a static RecordFields():
//
//   struct UserJson {
//       int hint = 0;
//       std::string c_v;
//       static constexpr auto RecordFields() {
//           return std::make_tuple(Field("hint", &UserJson::hint), Field("c_v", &UserJson::c_v));
//       }
//   };
//
// ToRecordJson writes the fields in that order as one object (DumpCompact gives
// the compact text); FromRecordJson reads such an object back and leaves a
// field whose member is absent, or of the wrong type, at its current value.
// Fields may be integers, floats, bool, std::string, other records and
// std::vector of any of these.

template <typename Record, typename Member>
struct RecordField {
    const char* name;
    Member Record::*member;
};

template <typename Record, typename Member>
constexpr RecordField<Record, Member> Field(const char* name, Member Record::*member) {
    return {name, member};
}

template <typename T>
concept JsonRecord = requires { T::RecordFields(); };

template <typename T>
OrderedJson ToRecordJson(const T& value);
template <typename T>
bool FromRecordJson(const OrderedJson& json, T& out);

namespace detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
OrderedJson FieldToJson(const T& value) {
    if constexpr (JsonRecord<T>) {
        return ToRecordJson(value);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson array = OrderedJson::array();
        for (const auto& item : value) array.push_back(FieldToJson(item));
        return array;
    } else {
        return OrderedJson(value);
    }
}

// False (and out untouched) when json is not of T's kind or out of T's range.
template <typename T>
bool FieldFromJson(const OrderedJson& json, T& out) {
    if constexpr (JsonRecord<T>) {
        return FromRecordJson(json, out);
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) return false;
        T items;
        items.reserve(json.size());
        for (const auto& element : json) {
            typename T::value_type item{};
            if (!FieldFromJson(element, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) return false;
        out = json.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (json.is_number_unsigned()) {
            const auto v = json.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (!json.is_number_integer()) return false;
        const auto v = json.get<int64_t>();
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) return false;
        out = json.get<T>();
        return true;
    } else {
        static_assert(std::is_same_v<T, std::string>, "record field type has no JSON form");
        if (!json.is_string()) return false;
        out = json.get<std::string>();
        return true;
    }
}

} // namespace detail

template <typename T>
OrderedJson ToRecordJson(const T& value) {
    OrderedJson object = OrderedJson::object();
    std::apply([&](const auto&... field) { ((object[field.name] = detail::FieldToJson(value.*(field.member))), ...); },
               T::RecordFields());
    return object;
}

template <typename T>
bool FromRecordJson(const OrderedJson& json, T& out) {
    if (!json.is_object()) return false;
    std::apply(
        [&](const auto&... field) {
            ((void)[&] {
                auto it = json.find(field.name);
                if (it != json.end()) detail::FieldFromJson(*it, out.*(field.member));
            }(), ...);
        },
        T::RecordFields());
    return true;
}

// Record to compact text, and back; FromRecordText gives nothing for text
// that is not a JSON object.
template <typename T>
std::string ToRecordText(const T& value) {
    return DumpCompact(ToRecordJson(value));
}

template <typename T>
std::optional<T> FromRecordText(std::string_view text, T initial = T{}) {
    std::optional<OrderedJson> json = ParseJson(text);
    if (!json || !FromRecordJson(*json, initial)) return std::nullopt;
    return initial;
}

} // namespace Platform
