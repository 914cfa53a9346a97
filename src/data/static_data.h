// The base row of every static table: its registry id and a general value.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "data/field_table.h"

namespace Statics {

class StaticData {
public:
    virtual ~StaticData() = default;

    // The row's key in the registry; only rows with an id above 0 are registered.
    int id = 0;
    std::string value;

    // Called once after the row has been bound.
    virtual void ParseJson() {}

    static constexpr std::string_view kName = "StaticData";
    static const VornUtil::FieldTable<StaticData>& Fields();
};

// A row type's field table: the base columns "id" and "value", then its own.
template <typename Row>
VornUtil::FieldTable<Row> RowFields(std::initializer_list<VornUtil::FieldBinding<Row>> own) {
    VornUtil::FieldTable<Row> table{{"id", &StaticData::id}, {"value", &StaticData::value}};
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

} // namespace Statics
