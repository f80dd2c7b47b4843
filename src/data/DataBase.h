// DataBase: the base of every design-table row class, with the parsers of the texts some cells hold.
//
// Rows are plain records built once at start-up by GameConfigManager and never changed afterwards,
// although every field has a setter. Each field is declared with TABLE_FIELD, which gives the getter
// `Name()` and the setter `SetName(value)` the rest of the client uses. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/PropertyData.h"

// Declares a field `Name` of type FieldType with its getter and setter (leaves the access public).
#define TABLE_FIELD(FieldType, Name)  \
private:                              \
    FieldType m_##Name{};             \
                                      \
public:                               \
    const FieldType& Name() const {   \
        return m_##Name;              \
    }                                 \
    void Set##Name(FieldType value) { \
        m_##Name = std::move(value);  \
    }

class DataBase {
public:
    // Parses a pair list: pairs of two decimal int32 ("," between the two, optional sign and
    // surrounding white space) joined by "|", e.g. "1,100|730,2". A third number in a pair is
    // ignored. A malformed list (empty text, an empty part, a part without a comma, a value that is
    // not an int32) is logged once and gives the pairs that did parse, in order.
    static std::vector<PropertyData> StrToList(std::string_view text);

    // Parses the ability text of a skin: int32 values separated by ","; empty parts are skipped.
    // A part that is not an int32 is logged and skipped. Returns the values in text order.
    static std::vector<std::int32_t> StrToAbilityList(std::string_view text);

    // Parses a decimal int32 with optional sign and surrounding white space (space, tab, CR, LF, VT,
    // FF); false when the text is not exactly that or the value does not fit 32 bits.
    static bool ParseInt32(std::string_view text, std::int32_t& value);
};
