// Asset-valued component fields: a field of type std::shared_ptr<const T> (T an asset kind, such as
// Sprite or AudioClip) bound through the ComponentRegistry reads the template form
//   {"$asset": {"bundle": "atlas/common", "name": "ok", "kind": "sprite"}}
// from the open bundles (null gives none), and writes the same form back.
//
// Include this header where such a field is bound. Main thread only (it reads the open bundles).
#pragma once

#include <memory>
#include <type_traits>

#include "engine/assets/AssetBundle.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

template <class T>
struct FieldCodec<std::shared_ptr<const T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, std::shared_ptr<const T>& out, FieldContext*) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_object() || !j.contains("$asset")) {
            return false;
        }
        auto asset = std::dynamic_pointer_cast<const T>(AssetBundle::ResolveReference(j["$asset"]));
        if (!asset) {
            return false;
        }
        out = std::move(asset);
        return true;
    }
    static nlohmann::json Write(const std::shared_ptr<const T>& v, FieldContext*) {
        if (!v || v->BundleName().empty()) {
            return nullptr;
        }
        return {{"$asset",
                 {{"bundle", v->BundleName()}, {"name", v->Name()}, {"kind", AssetKindName(v->Kind())}}}};
    }
};

}  // namespace engine
