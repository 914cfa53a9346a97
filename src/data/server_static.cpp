/*
 * Turns table documents into shared rows kept per row type, and answers lookups on them. Each
 * type's table holds its rows by id beside a list of the ids, because the map keeps no order of
 * its own. Parsing replaces a table; reading a type that was not parsed yields nothing.
 */
#include "data/server_static.h"

#include <fmt/format.h>

#include "platform/logger.h"

namespace Statics {

void ServerStatic::ParseRows(std::type_index type, std::string_view tableName, std::string_view jsonString,
                             const RowFactory& makeRow) {
    const auto document = VornUtil::ExtensionMethod::ParseTableDocument(jsonString);
    if (!document || !document->is_array()) {
        Debug::LogError(fmt::format("!!! {}: the table is not a JSON array", tableName));
        return;
    }

    // The table is created on first use, and only after the array check, so a failed first parse
    // leaves no entry behind.
    Table& table = object_set[type];
    table.order.clear();
    table.rows.clear();

    for (const auto& element : *document) {
        if (!element.is_object()) {
            continue;
        }
        const int id = VornUtil::ExtensionMethod::IntValue(VornUtil::ExtensionMethod::MemberText(element, "id"));
        auto row = makeRow(element);
        if (id <= 0) {
            continue;
        }
        if (table.rows.contains(id)) {
            Debug::LogError(fmt::format("[ServerStatic] {}: id {} appears twice; the first row stays", tableName, id));
            continue;
        }
        // Map and list grow together: ids 7, 3, 7 leave the rows 7 and 3 and the order 7, 3.
        table.rows.emplace(id, std::move(row));
        table.order.push_back(id);
    }
}

std::shared_ptr<StaticData> ServerStatic::Find(std::type_index type, int key) {
    const auto table = object_set.find(type);
    if (table == object_set.end()) {
        return nullptr;
    }
    const auto row = table->second.rows.find(key);
    return row == table->second.rows.end() ? nullptr : row->second;
}

std::vector<int> ServerStatic::Keys(std::type_index type) {
    const auto table = object_set.find(type);
    return table == object_set.end() ? std::vector<int>{} : table->second.order;
}

void ServerStatic::Clear() {
    object_set.clear();
    initialized = false;
}

} // namespace Statics
