// Template forms of the renderer's value types: Rect and RectInt as [x, y, width, height].
// Include where such a field is bound.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// Reads through v, which starts with the current values of out, and assigns out only on success,
// so a failed read leaves the old rectangle in place.
template <>
struct FieldCodec<Rect> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, Rect& out, FieldContext*) {
        static const char* const names[] = {"x", "y", "width", "height"};
        float v[4] = {out.x, out.y, out.width, out.height};
        if (!detail::ReadFloats(j, v, 4, names))
            return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static nlohmann::json Write(const Rect& v, FieldContext*) { return {v.x, v.y, v.width, v.height}; }
};

// Stricter than the float form: only an array of exactly four integers is accepted, so 1.0 is
// refused, and out stays untouched on failure.
template <>
struct FieldCodec<RectInt> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, RectInt& out, FieldContext*) {
        if (!j.is_array() || j.size() != 4)
            return false;
        int v[4];
        for (int i = 0; i < 4; ++i) {
            if (!j[i].is_number_integer())
                return false;
            const auto n = j[i].get<std::int64_t>();
            // Checked as 64-bit before narrowing, so 3000000000 is refused rather than wrapped;
            // the sum of two accepted values still fits an int.
            if (n < -(1 << 24) || n > (1 << 24))
                return false;
            v[i] = static_cast<int>(n);
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static nlohmann::json Write(const RectInt& v, FieldContext*) { return {v.x, v.y, v.width, v.height}; }
};

}  // namespace engine
