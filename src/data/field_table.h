// Per-row-type field tables for ExtensionMethod::DecodeTo.
//
// A row type lists its columns once, by name and member pointer; the kind of
// the member picks the reading (boolean, 32-bit integer, enumeration with
// member names, 32-bit float, text):
//   const FieldTable<Mission>& Mission::Fields() {
//       static const FieldTable<Mission> table = RowFields<Mission>({{"time", &Mission::time}});
//       return table;
//   }
// Members of base classes may be named too (&StaticData::id).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/enumeration.h"
#include "data/extension_method.h"

namespace VornUtil {

template <typename Row>
class FieldBinding {
public:
    template <typename Owner, typename Member>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, Member Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) { row.*field = Read<Member>(text); }) {}

    std::string_view Name() const { return name_; }

    void Bind(Row& row, const Platform::OrderedJson& object) const {
        set_(row, ExtensionMethod::MemberText(object, name_));
    }

private:
    template <typename Member>
    static Member Read(std::string_view text) {
        if constexpr (std::is_same_v<Member, bool>) {
            return ExtensionMethod::BoolValue(text);
        } else if constexpr (std::is_same_v<Member, int>) {
            return ExtensionMethod::IntValue(text);
        } else if constexpr (std::is_same_v<Member, float>) {
            return ExtensionMethod::FloatValue(text);
        } else if constexpr (std::is_same_v<Member, std::string>) {
            return std::string(text);
        } else if constexpr (NamedEnum<Member>) {
            // A member name (exact case) or a number.
            if (text.empty()) {
                return Member{};
            }
            if (auto member = EnumFromName<Member>(text)) {
                return *member;
            }
            return static_cast<Member>(ExtensionMethod::IntValue(text));
        } else {
            static_assert(sizeof(Member) == 0, "a column is bool, int, float, std::string or a named enumeration");
        }
    }

    std::string name_;
    std::function<void(Row&, std::string_view)> set_;
};

template <typename Row>
using FieldTable = std::vector<FieldBinding<Row>>;

} // namespace VornUtil
