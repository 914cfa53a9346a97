// The registry of static table rows, by row type and id.
//
// Parse<T> fills the rows of one row type from a table document (a JSON
// array of row objects); Get<T> and GetKeys<T> read them. Rows are shared:
// a row handed out stays valid even after its table is parsed again.
// A row type T derives from StaticData and has `static constexpr
// std::string_view kName` (used in log lines) and a field table T::Fields().
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "data/extension_method.h"
#include "data/static_data.h"
#include "platform/json.h"

namespace Statics {

class ServerStatic {
public:
    // Set by the loader once every table is parsed; the loader loads only once.
    static inline bool initialized = false;

    // Replaces all rows of T by the rows of the document. A document that is
    // not a JSON array logs "!!!" and leaves the rows of T as they were. An
    // id seen twice keeps the first row and logs one error naming the table and id.
    template <typename T>
    static void Parse(std::string_view jsonString) {
        ParseRows(typeid(T), T::kName, jsonString, [](const Platform::OrderedJson& object) {
            auto row = std::make_shared<T>();
            VornUtil::ExtensionMethod::DecodeTo(&object, *row);
            row->ParseJson();
            return std::shared_ptr<StaticData>(std::move(row));
        });
    }

    // The row of T with that id, or nothing.
    template <typename T>
    static std::shared_ptr<T> Get(int key) {
        return std::static_pointer_cast<T>(Find(typeid(T), key));
    }

    // The ids of T's rows in table order; empty when no table of T was parsed.
    template <typename T>
    static std::vector<int> GetKeys() {
        return Keys(typeid(T));
    }

    // Forgets every row and the initialised mark (tests, a full reload).
    static void Clear();

private:
    using RowFactory = std::function<std::shared_ptr<StaticData>(const Platform::OrderedJson& object)>;

    struct Table {
        std::vector<int> order;
        std::unordered_map<int, std::shared_ptr<StaticData>> rows;
    };

    static void ParseRows(std::type_index type, std::string_view tableName, std::string_view jsonString,
                          const RowFactory& makeRow);
    static std::shared_ptr<StaticData> Find(std::type_index type, int key);
    static std::vector<int> Keys(std::type_index type);

    static inline std::unordered_map<std::type_index, Table> object_set;
};

} // namespace Statics
