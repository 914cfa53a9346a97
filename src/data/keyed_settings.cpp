/*
 * Names the "key" column for the three keyed settings row types, whose value text is looked up by
 * that key; each table is built on the first call and the same one is returned afterwards.
 */
#include "data/keyed_settings.h"

namespace Statics {

const VornUtil::FieldTable<Systems>& Systems::Fields() {
    static const VornUtil::FieldTable<Systems> table = RowFields<Systems>({{"key", &Systems::key}});
    return table;
}

const VornUtil::FieldTable<RemoteConfig>& RemoteConfig::Fields() {
    static const VornUtil::FieldTable<RemoteConfig> table = RowFields<RemoteConfig>({{"key", &RemoteConfig::key}});
    return table;
}

} // namespace Statics

namespace Server::Static {

const VornUtil::FieldTable<GameSystems>& GameSystems::Fields() {
    static const VornUtil::FieldTable<GameSystems> table =
        Statics::RowFields<GameSystems>({{"key", &GameSystems::key}});
    return table;
}

} // namespace Server::Static
