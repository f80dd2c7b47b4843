/*
 * Puts weapon pictures on a skeleton's slot by adding attachments to a skin while the game runs.
 * The two setters differ in the skin they choose and the override they leave on the slot, and
 * share AttachTexture for the rest. The override is set during the call, while a new attachment is
 * added in a load callback. SetBomb wraps the UI setter in a rebuild hook, so the look is put back
 * when the graphic is built again.
 */
#include "ui/SkeletonLooks.h"

#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

#include "foundation/LoadManager.h"

namespace {

constexpr const char* kWeaponFolder = "Materials/game/default/weapon/";

// Steps 2 and 3 of both variants on a figure, extending skin (null: nothing is built).
void AttachTexture(engine::Skeleton& figure, engine::Skin* skin, const std::string& slotname,
                   const std::string& currentattach, const std::string& nextattach,
                   const std::string& matpath, float scale, std::string overrideName) {
    const int slot = figure.FindSlotIndex(slotname);
    engine::Slot* target = figure.FindSlot(slotname);
    // Checked before the skin or the slot is touched, so a wrong slot name changes nothing;
    // callers must be ready for the exception, as SetBomb is.
    if (slot < 0 || target == nullptr) {
        throw std::invalid_argument("slotName cannot be find.");
    }
    // An attachment already in the skin under this name is reused without loading the material.
    if (skin != nullptr && skin->Find(slot, nextattach) == nullptr) {
        std::shared_ptr<engine::SkeletonData> data = figure.Data();
        // The captured data keeps the raw skin pointer valid until the material arrives, even if
        // the figure is gone by then.
        LoadManager::LoadResourceAutoRelease<engine::Material>(
            matpath, [data, skin, slot, currentattach, nextattach, scale,
                      matpath](std::shared_ptr<engine::Material> material) {
                engine::Skin* fallback = data->DefaultSkin();
                if (fallback == nullptr || fallback->Find(slot, currentattach) == nullptr) {
                    engine::Log::Error("Attachment cannot be null.");
                    return;
                }
                if (!material) {
                    engine::Log::Warning(fmt::format("weapon material {} did not load", matpath));
                    return;
                }
                auto attachment =
                    engine::RegionAttachment::FromMaterial(nextattach, std::move(material), scale);
                if (attachment) {
                    skin->SetAttachment(slot, nextattach, std::move(attachment));
                }
            });
    }
    target->attachmentOverride = std::move(overrideName);
}

}  // namespace

std::string WeaponMaterialPath(const std::string& name) {
    return kWeaponFolder + name + ".mat";
}

void SetAttachmentTexture(engine::SkeletonRenderer& renderer, const std::string& slotname,
                          const std::string& currentattach, const std::string& nextattach,
                          const std::string& matpath, float scale) {
    engine::Skeleton* figure = renderer.GetSkeleton();
    if (figure == nullptr) {
        return;
    }
    engine::Skin* skin =
        figure->CurrentSkin() != nullptr ? figure->CurrentSkin() : figure->Data()->DefaultSkin();
    AttachTexture(*figure, skin, slotname, currentattach, nextattach, matpath, scale, nextattach);
}

void SetAttachmentTextureUI(engine::SkeletonGraphic& graphic, const std::string& slotname,
                            const std::string& currentattach, const std::string& nextattach,
                            const std::string& matpath, float scale) {
    engine::Skeleton* figure = graphic.GetSkeleton();
    if (figure == nullptr) {
        return;
    }
    AttachTexture(*figure, figure->CurrentSkin(), slotname, currentattach, nextattach, matpath, scale, "");
}

void SetBomb(engine::SkeletonGraphic& graphic, const std::string& texture) {
    // The hook has to be in place before Initialize below, so that this first rebuild already runs
    // it; texture is captured by value because the hook outlives the call.
    graphic.SetRebuildHook([texture](engine::SkeletonGraphic& rebuilt) {
        if (texture.empty()) {
            return;
        }
        try {
            // At scale 0.01 a texture 200 pixels wide gives a region 2 units wide.
            SetAttachmentTextureUI(rebuilt, "bomb", "bomb", texture, WeaponMaterialPath(texture), 0.01f);
        } catch (const std::invalid_argument& error) {
            engine::Log::Error(fmt::format("role preview: {}", error.what()));
        }
    });
    graphic.Initialize(true);
}
