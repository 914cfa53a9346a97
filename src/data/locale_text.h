// The "locale" table: one row per text key, one column per language.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/static_data.h"

namespace Statics {

class Locale : public StaticData {
public:
    std::string key;
    std::string en, ko, ja, de, fr, es, th;
    std::string id_;  // Indonesian; "id" is the row id
    std::string zh_simp, zh_trad;

    // Text key (exact, letter case included) -> row; built at the first
    // lookup that finds rows, then kept. A key seen twice keeps the first row.
    static inline std::unordered_map<std::string, std::shared_ptr<Locale>> key_by_id;

    // The row whose key is inKey, or nothing.
    static std::shared_ptr<Locale> Get(const std::string& inKey);

    static constexpr std::string_view kName = "Locale";
    static const VornUtil::FieldTable<Locale>& Fields();
};

} // namespace Statics
