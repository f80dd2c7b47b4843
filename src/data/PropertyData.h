// PropertyData: a {type, value} pair of 32-bit ints, as the pair lists of the design tables hold them.
//
// Pack rows use it as {item id, count}; buff rows as {property kind, amount}. A plain value; main
// thread only like every table row.
#pragma once

#include <cstdint>

class PropertyData {
public:
    PropertyData() = default;
    PropertyData(std::int32_t type, std::int32_t value) : m_Type(type), m_Value(value) {}

    std::int32_t Type() const { return m_Type; }
    void SetType(std::int32_t type) { m_Type = type; }
    std::int32_t Value() const { return m_Value; }
    void SetValue(std::int32_t value) { m_Value = value; }

    bool operator==(const PropertyData&) const = default;

private:
    std::int32_t m_Type = 0;
    std::int32_t m_Value = 0;
};
