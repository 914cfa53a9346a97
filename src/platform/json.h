// The JSON document model (nlohmann-json) and small typed readers with defaults.
// Use OrderedJson where member order is part of the format (records, tables).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses text; nothing (and no exception) when it is not JSON.
std::optional<OrderedJson> ParseJson(std::string_view text);

// Compact serialisation: no whitespace, UTF-8 kept as is, invalid UTF-8 replaced.
std::string DumpCompact(const OrderedJson& value);

// Typed member reads with a default for a missing member or a wrong type.
int ReadInt(const OrderedJson& object, std::string_view member, int fallback = 0);
long long ReadLong(const OrderedJson& object, std::string_view member, long long fallback = 0);
double ReadDouble(const OrderedJson& object, std::string_view member, double fallback = 0);
bool ReadBool(const OrderedJson& object, std::string_view member, bool fallback = false);
std::string ReadString(const OrderedJson& object, std::string_view member, const std::string& fallback = "");

} // namespace Platform
