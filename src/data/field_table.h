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
    template <typename Owner>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, bool Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) {
              row.*field = ExtensionMethod::BoolValue(text);
          }) {}

    template <typename Owner>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, int Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) {
              row.*field = ExtensionMethod::IntValue(text);
          }) {}

    template <typename Owner>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, float Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) {
              row.*field = ExtensionMethod::FloatValue(text);
          }) {}

    template <typename Owner>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, std::string Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) { row.*field = std::string(text); }) {}

    // An enumeration column takes a member name (exact case) or a number.
    template <typename Owner, NamedEnum E>
        requires std::is_base_of_v<Owner, Row>
    FieldBinding(std::string_view name, E Owner::*field)
        : name_(name), set_([field](Row& row, std::string_view text) {
              if (text.empty()) {
                  row.*field = E{};
              } else if (auto member = EnumFromName<E>(text)) {
                  row.*field = *member;
              } else {
                  row.*field = static_cast<E>(ExtensionMethod::IntValue(text));
              }
          }) {}

    std::string_view Name() const { return name_; }

    void Bind(Row& row, const Platform::OrderedJson& object) const {
        set_(row, ExtensionMethod::MemberText(object, name_));
    }

private:
    std::string name_;
    std::function<void(Row&, std::string_view)> set_;
};

template <typename Row>
using FieldTable = std::vector<FieldBinding<Row>>;

} // namespace VornUtil
