// Weapon looks on skeletons: the "bomb" slot of an actor's figure shows a region attachment built at
// run time from a weapon material, wherever its animations key that slot. Shared by the battle's
// actors and the lobby's figures (the wishing well's character), so it sits in the screens' layer.
//
// SetAttachmentTexture(renderer, slotname, currentattach, nextattach, matpath, scale):
// 1. the slot named slotname (std::invalid_argument "slotName cannot be find." when the figure has
//    none) and the skin to extend: the figure's current skin, or the default skin without one;
// 2. when that skin has no attachment nextattach for the slot, the material at matpath is loaded
//    (LoadManager, released after use); on arrival a region attachment named nextattach, showing the
//    material's main texture at texture pixels x scale and centred on the slot's bone, is added to
//    that skin. The template attachment (currentattach of the default skin) must exist then, else
//    "Attachment cannot be null." is logged and nothing is built; a material that does not arrive
//    builds nothing;
// 3. the slot's override name (the figure's BombName) becomes nextattach at once, before any load
//    completes: every keyed frame of the slot then shows nextattach, the setup pose keeps its own.
// The skins belong to the shared skeleton data, so a weapon once built is found by every figure of
// that data wearing the skin, for the rest of the run.
//
// The UI variant extends the current skin only (nothing without one) and sets the override to ""
// (keyed frames of the slot then show nothing). SetBomb(graphic, texture) makes the graphic show
// texture's weapon after every (re)initialisation and re-initialises it at once.
//
// Thread: main thread only. Load callbacks hold the skeleton data, never the component.
#pragma once

#include <string>

namespace engine {
class SkeletonGraphic;
class SkeletonRenderer;
}  // namespace engine

// The material path of a weapon picture: "Materials/game/default/weapon/" + name + ".mat".
std::string WeaponMaterialPath(const std::string& name);

void SetAttachmentTexture(engine::SkeletonRenderer& renderer, const std::string& slotname,
                          const std::string& currentattach, const std::string& nextattach,
                          const std::string& matpath, float scale);
void SetAttachmentTextureUI(engine::SkeletonGraphic& graphic, const std::string& slotname,
                            const std::string& currentattach, const std::string& nextattach,
                            const std::string& matpath, float scale);
void SetBomb(engine::SkeletonGraphic& graphic, const std::string& texture);
