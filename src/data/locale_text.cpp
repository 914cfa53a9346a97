/*
 * Binds a text row's key and its language columns, and finds a row by its key through an index
 * that is filled from the loaded rows at first need.
 */
#include "data/locale_text.h"

#include "data/server_static.h"
#include "platform/logger.h"

namespace Statics {

const VornUtil::FieldTable<Locale>& Locale::Fields() {
    static const VornUtil::FieldTable<Locale> table = RowFields<Locale>({
        {"key", &Locale::key},
        {"en", &Locale::en},
        {"ko", &Locale::ko},
        {"ja", &Locale::ja},
        {"de", &Locale::de},
        {"fr", &Locale::fr},
        {"es", &Locale::es},
        {"th", &Locale::th},
        {"id_", &Locale::id_},
        {"zh_simp", &Locale::zh_simp},
        {"zh_trad", &Locale::zh_trad},
    });
    return table;
}

std::shared_ptr<Locale> Locale::Get(const std::string& inKey) {
    // Emptiness is the only sign that the index is unbuilt, so a lookup made before the table has
    // rows leaves it open for the next one to fill.
    if (key_by_id.empty()) {
        for (const int id : ServerStatic::GetKeys<Locale>()) {
            const auto row = ServerStatic::Get<Locale>(id);
            if (!key_by_id.try_emplace(row->key, row).second) {
                Debug::LogError("[Locale] the text key \"" + row->key + "\" appears twice; the first row stays");
            }
        }
    }
    const auto it = key_by_id.find(inKey);
    return it == key_by_id.end() ? nullptr : it->second;
}

} // namespace Statics
