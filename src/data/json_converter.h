// Moves whole arrays of records through the platform's record serializer
// (Platform::ToRecordJson / FromRecordJson) as bare JSON arrays.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/extension_method.h"
#include "platform/json.h"
#include "platform/logger.h"

namespace VornUtil {

template <Platform::JsonRecord T>
struct JsonConverter {
    std::vector<T> array;

    static constexpr auto RecordFields() { return std::make_tuple(Platform::Field("array", &JsonConverter::array)); }

    // The records of a JSON array text, each read as the record serializer
    // reads one object; elements that are not objects are skipped. Text that
    // is not a JSON array gives no records and one error line.
    static std::vector<T> ToArray(std::string_view json) {
        std::vector<T> records;
        const auto document = ExtensionMethod::ParseDocument(json);
        if (!document || !document->is_array()) {
            Debug::LogError("[JsonConverter] not a JSON array of records");
            return records;
        }
        for (const auto& element : *document) {
            T record{};
            if (Platform::FromRecordJson(element, record)) {
                records.push_back(std::move(record));
            }
        }
        return records;
    }

    // The compact array text of the records ("[]" when there are none).
    static std::string ToJson(const std::vector<T>& list) {
        return Platform::DumpCompact(Platform::ToRecordJson(JsonConverter{list}).at("array"));
    }
};

} // namespace VornUtil
