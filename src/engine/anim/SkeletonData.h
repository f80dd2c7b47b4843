// Skeleton data: the bones, slots, skins and animations of a 2-D skeletal figure, read from our own
// JSON format, and shared by every skeleton built from it.
//
// File format (a text asset, UTF-8 JSON; lengths in world units, angles in degrees
// counter-clockwise, times in seconds, colours as [r, g, b, a] in 0..1):
//
//   {
//     "format": "skeleton/1",
//     "bones": [                                   parents before their children; the first is the root
//       {"name": "root"},
//       {"name": "body", "parent": "root", "x": 0, "y": 0.6, "rotation": 0, "scaleX": 1, "scaleY": 1}
//     ],
//     "slots": [                                   in draw order, back to front
//       {"name": "body", "bone": "body", "attachment": "body", "color": [1, 1, 1, 1]}
//     ],                                           "attachment": the setup attachment (none when absent)
//     "skins": {                                   skin name -> slot name -> attachment name -> region
//       "default": {"body": {"body": {"width": 0.6, "height": 0.8, "x": 0, "y": 0, "rotation": 0,
//                                     "scaleX": 1, "scaleY": 1, "color": [1, 1, 1, 1],
//                                     "image": "body"}}}
//     },                                           "image": a picture of the renderer's image list by
//                                                  name; without one the region is a flat colour
//     "animations": {
//       "idle": {
//         "duration": 1.0,                         optional: the last key's time otherwise
//         "bones": {"body": {"rotate": [[0, 0], [0.5, 4], [1, 0]],          [time, degrees]
//                            "translate": [[0, 0, 0], [0.5, 0, 0.05]],      [time, x, y]
//                            "scale": [[0, 1, 1], [0.5, 1.05, 0.95]]}},     [time, x, y]
//         "attachments": {"bomb": [[0, "bomb"], [0.4, null]]}              [time, name or null]
//       }
//     }
//   }
//
// Bone keys are relative to the setup pose: rotate and translate are added to it, scale multiplies
// it; values between keys are interpolated linearly, and hold after the last key. An attachment key
// shows the named attachment of the slot (null: nothing) until the next key. The skin "default" is
// where attachments are looked up when the current skin lacks them; it may be empty.
//
// Limits (the data comes from bundles): at most 256 bones, 256 slots, 64 skins, 256 animations,
// 4096 keys per timeline, bone nesting to 64 levels; a violation, a wrong member type, an unknown bone
// or slot name, a parent after its child or a negative time is a parse error.
//
// Thread: parsing runs on any thread. A SkeletonData is shared (std::shared_ptr) by every skeleton
// made from it; its skins may be extended at run time (Skin::SetAttachment), on the main thread.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class Sprite;

struct BoneData {
    std::string name;
    int parent = -1;  // index, -1 for the root
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::optional<std::string> attachment;  // the setup attachment's name
    Color color;
};

// A picture on a slot: a rectangle of width x height around (x, y) in its bone's space, turned and
// scaled, showing a texture (whole, or a part given by uv) or, without one, a flat colour.
class RegionAttachment {
public:
    std::string name;
    std::string imageName;  // the image it asks for (resolved by the renderer)
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 1.0f;
    float height = 1.0f;
    Color color;
    // The picture: a sprite, or a material's main texture; uv = {u, v, u2, v2}, v down.
    std::shared_ptr<const Sprite> texture;
    std::shared_ptr<const Material> material;
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    // The four corners in the bone's space, counter-clockwise from the lower left.
    std::array<Vector2, 4> Corners() const;

    // A region showing the whole main texture of material, sized texture pixels x scale (0.01 is one
    // world unit per 100 pixels), centred on its bone, untinted. nullptr when the material has no main
    // texture.
    static std::shared_ptr<RegionAttachment> FromMaterial(std::string name,
                                                          std::shared_ptr<const Material> material,
                                                          float scale);
};

// Attachments by (slot index, attachment name).
class Skin {
public:
    explicit Skin(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }
    // Adds or replaces an attachment (shared with every skeleton of this data).
    void SetAttachment(int slot, const std::string& name, std::shared_ptr<const RegionAttachment> attachment);
    // nullptr when the skin has none of that name for the slot.
    const std::shared_ptr<const RegionAttachment>* Find(int slot, std::string_view name) const;
    std::size_t Count() const { return m_Attachments.size(); }

private:
    std::string m_Name;
    std::map<std::pair<int, std::string>, std::shared_ptr<const RegionAttachment>, std::less<>> m_Attachments;
};

struct BoneTimeline {
    enum class Kind { Rotate, Translate, Scale };
    int bone = 0;
    Kind kind = Kind::Rotate;
    // Keys as (time, a, b): rotate uses a only.
    std::vector<std::array<float, 3>> keys;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<std::pair<float, std::optional<std::string>>> keys;
};

struct SkeletonAnimationClip {
    std::string name;
    float duration = 0.0f;
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> attachments;
};

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::shared_ptr<Skin>> skins;  // "default" first when present
    std::vector<SkeletonAnimationClip> animations;

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    Skin* FindSkin(std::string_view name) const;
    Skin* DefaultSkin() const { return FindSkin("default"); }
    const SkeletonAnimationClip* FindAnimation(std::string_view name) const;
};

// Parses the format above. None (and *error, naming what is wrong) on malformed input.
std::shared_ptr<SkeletonData> ParseSkeletonData(std::string_view text, std::string* error);

}  // namespace engine
