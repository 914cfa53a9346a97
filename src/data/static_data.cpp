/*
 * Builds the base row's field table once, with no extra columns.
 */
#include "data/static_data.h"

namespace Statics {

const VornUtil::FieldTable<StaticData>& StaticData::Fields() {
    static const VornUtil::FieldTable<StaticData> table = RowFields<StaticData>({});
    return table;
}

} // namespace Statics
