/*
 * Turns the JSON text of a figure into a SkeletonData and holds the lookups and region geometry
 * used with it. ParseSkeletonData checks the document's shape and format mark, then fills one
 * SkeletonData through four passes: bones, slots, skins, animations. The order matters because
 * each pass turns names into indices by searching what earlier passes stored. The helpers report
 * bad input by throwing Bad, which ParseSkeletonData catches, so its caller gets a null result and
 * a message rather than a half-filled object.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxBones = 256;
constexpr std::size_t kMaxSlots = 256;
constexpr std::size_t kMaxSkins = 64;
constexpr std::size_t kMaxAnimations = 256;
// The messages in Keys and ParseAnimations spell this limit out as 4096, so a new value has to be
// changed there too.
constexpr std::size_t kMaxKeys = 4096;
// The root has depth 0 and the test is d > kMaxDepth, so a single chain may hold 65 bones.
constexpr int kMaxDepth = 64;

// A parse failure with its message.
struct Bad {
    // Reaches the caller of ParseSkeletonData unchanged as *error, so it has to name the faulty
    // place by itself.
    std::string what;
};

// Reads an optional number: an absent member gives fallback, while a present one of another type,
// null included, is an error. where is the prefix that locates the fault in the message.
float Number(const json& object, const char* member, float fallback, const std::string& where) {
    auto it = object.find(member);
    if (it == object.end())
        return fallback;
    if (!it->is_number())
        throw Bad{fmt::format("{}: \"{}\" must be a number", where, member)};
    const float v = it->get<float>();
    // The check follows the narrowing to float: 1e39 is a finite JSON number but exceeds the float
    // range, and an infinity let through here would spread into every position computed from it.
    if (!std::isfinite(v))
        throw Bad{fmt::format("{}: \"{}\" is out of range", where, member)};
    return v;
}

// Reads a required name. The type test must come before get_ref, which may only be asked for a
// string reference when the value is a string.
std::string Text(const json& object, const char* member, const std::string& where) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw Bad{fmt::format("{}: \"{}\" must be a non-empty string", where, member)};
    return it->get<std::string>();
}

Color ColorOf(const json& object, const std::string& where) {
    auto it = object.find("color");
    if (it == object.end())
        return {};
    if (!it->is_array() || it->size() != 4)
        throw Bad{where + ": \"color\" must be [r, g, b, a]"};
    float c[4];
    for (int i = 0; i < 4; ++i) {
        if (!(*it)[i].is_number())
            throw Bad{where + ": \"color\" must be [r, g, b, a]"};
        // Components outside the range are clamped rather than refused: [1.5, -1, 0, 1] becomes
        // [1, 0, 0, 1].
        c[i] = std::clamp((*it)[i].get<float>(), 0.0f, 1.0f);
    }
    return {c[0], c[1], c[2], c[3]};
}

// Returns an optional container member by reference, so the result lives only as long as object.
// An absent member yields a shared null value, which has size 0 and no items, so callers can loop
// over it without a special case. A member present with another type is an error, even an explicit
// null.
const json& Member(const json& object, const char* member, json::value_t type, const std::string& where) {
    static const json kNone;
    auto it = object.find(member);
    if (it == object.end())
        return kNone;
    if (it->type() != type)
        throw Bad{fmt::format("{}: \"{}\" has the wrong type", where, member)};
    return *it;
}

void ParseBones(const json& doc, SkeletonData& data) {
    const json& bones = Member(doc, "bones", json::value_t::array, "skeleton");
    // Catches both an empty list and an absent "bones", since the null that Member returns for the
    // latter also counts as empty.
    if (bones.empty())
        throw Bad{"skeleton: \"bones\" must list at least the root"};
    if (bones.size() > kMaxBones)
        throw Bad{"skeleton: too many bones"};
    // Runs parallel to data.bones: depth[i] is the nesting of bone i, which lets a child's depth
    // be found without walking up its ancestors.
    std::vector<int> depth;
    for (const json& b : bones) {
        const std::string where = fmt::format("bone {}", data.bones.size());
        if (!b.is_object())
            throw Bad{where + ": must be an object"};
        BoneData bone;
        bone.name = Text(b, "name", where);
        if (data.FindBone(bone.name) >= 0)
            throw Bad{fmt::format("bone \"{}\": named twice", bone.name)};
        if (b.contains("parent")) {
            // The bone itself is not stored yet, so only earlier bones can match. A bone naming
            // itself or a later one fails, which rules out cycles and guarantees parent < own
            // index. It also means the first bone cannot name a parent, so index 0 is the root.
            bone.parent = data.FindBone(Text(b, "parent", where));
            if (bone.parent < 0)
                throw Bad{fmt::format("bone \"{}\": its parent must come before it", bone.name)};
        } else if (!data.bones.empty()) {
            throw Bad{fmt::format("bone \"{}\": only the first bone may have no parent", bone.name)};
        }
        const int d = bone.parent < 0 ? 0 : depth[bone.parent] + 1;
        if (d > kMaxDepth)
            throw Bad{fmt::format("bone \"{}\": nested too deep", bone.name)};
        depth.push_back(d);
        bone.x = Number(b, "x", 0.0f, where);
        bone.y = Number(b, "y", 0.0f, where);
        bone.rotation = Number(b, "rotation", 0.0f, where);
        bone.scaleX = Number(b, "scaleX", 1.0f, where);
        bone.scaleY = Number(b, "scaleY", 1.0f, where);
        data.bones.push_back(std::move(bone));
    }
}

void ParseSlots(const json& doc, SkeletonData& data) {
    const json& slots = Member(doc, "slots", json::value_t::array, "skeleton");
    if (slots.size() > kMaxSlots)
        throw Bad{"skeleton: too many slots"};
    for (const json& s : slots) {
        const std::string where = fmt::format("slot {}", data.slots.size());
        if (!s.is_object())
            throw Bad{where + ": must be an object"};
        SlotData slot;
        slot.name = Text(s, "name", where);
        if (data.FindSlot(slot.name) >= 0)
            throw Bad{fmt::format("slot \"{}\": named twice", slot.name)};
        slot.bone = data.FindBone(Text(s, "bone", where));
        if (slot.bone < 0)
            throw Bad{fmt::format("slot \"{}\": no such bone", slot.name)};
        // Null and an absent member both leave the slot empty in the setup pose, but an empty
        // string is refused by Text. The name is not checked against the skins, which are parsed
        // later.
        if (s.contains("attachment") && !s["attachment"].is_null())
            slot.attachment = Text(s, "attachment", where);
        slot.color = ColorOf(s, where);
        data.slots.push_back(std::move(slot));
    }
}

void ParseSkins(const json& doc, SkeletonData& data) {
    const json& skins = Member(doc, "skins", json::value_t::object, "skeleton");
    if (skins.size() > kMaxSkins)
        throw Bad{"skeleton: too many skins"};
    // The JSON object iterates by sorted key, so skins are visited in name order and not in the
    // order of the text.
    for (const auto& [skinName, slots] : skins.items()) {
        if (skinName.empty() || !slots.is_object())
            throw Bad{fmt::format("skin \"{}\": must be a named object", skinName)};
        auto skin = std::make_shared<Skin>(skinName);
        for (const auto& [slotName, attachments] : slots.items()) {
            // Attachments are keyed by slot index, not name, so the order of data.slots must stay
            // as it is once skins exist.
            const int slot = data.FindSlot(slotName);
            if (slot < 0 || !attachments.is_object())
                throw Bad{fmt::format("skin \"{}\": no slot \"{}\"", skinName, slotName)};
            for (const auto& [name, a] : attachments.items()) {
                const std::string where =
                    fmt::format("skin \"{}\" slot \"{}\" attachment \"{}\"", skinName, slotName, name);
                if (name.empty() || !a.is_object())
                    throw Bad{where + ": must be a named object"};
                auto region = std::make_shared<RegionAttachment>();
                region->name = name;
                region->x = Number(a, "x", 0.0f, where);
                region->y = Number(a, "y", 0.0f, where);
                region->rotation = Number(a, "rotation", 0.0f, where);
                region->scaleX = Number(a, "scaleX", 1.0f, where);
                region->scaleY = Number(a, "scaleY", 1.0f, where);
                region->width = Number(a, "width", 1.0f, where);
                region->height = Number(a, "height", 1.0f, where);
                region->color = ColorOf(a, where);
                if (a.contains("image"))
                    region->imageName = Text(a, "image", where);
                skin->SetAttachment(slot, name, std::move(region));
            }
        }
        // Keeps "default" at the front whatever its place in the iteration: "armor", "default",
        // "winter" ends up as default, armor, winter.
        if (skinName == "default")
            data.skins.insert(data.skins.begin(), std::move(skin));
        else
            data.skins.push_back(std::move(skin));
    }
}

// [[time, v...], ...] with width values after the time, times not decreasing.
std::vector<std::array<float, 3>> Keys(const json& list, int width, const std::string& where) {
    // Refusing an empty list is what lets ParseAnimations call keys.back() on the result.
    if (!list.is_array() || list.empty() || list.size() > kMaxKeys)
        throw Bad{where + ": must be a list of 1 to 4096 keys"};
    std::vector<std::array<float, 3>> keys;
    for (const json& k : list) {
        if (!k.is_array() || k.size() != static_cast<std::size_t>(width + 1))
            throw Bad{fmt::format("{}: each key is [time and {} numbers]", where, width)};
        // Sized for the widest key, a time and two values, so width must not exceed 2. With width
        // 1 the last element stays 0.
        std::array<float, 3> key{0.0f, 0.0f, 0.0f};
        for (int i = 0; i <= width; ++i) {
            if (!k[i].is_number() || !std::isfinite(k[i].get<float>()))
                throw Bad{where + ": keys hold finite numbers"};
            key[i] = k[i].get<float>();
        }
        // Equal times are allowed, so two keys at 0.5 can express a jump; code that interpolates
        // must expect a zero time step between neighbours.
        if (key[0] < 0.0f || (!keys.empty() && key[0] < keys.back()[0]))
            throw Bad{where + ": key times must not be negative or go back"};
        keys.push_back(key);
    }
    return keys;
}

void ParseAnimations(const json& doc, SkeletonData& data) {
    const json& animations = Member(doc, "animations", json::value_t::object, "skeleton");
    if (animations.size() > kMaxAnimations)
        throw Bad{"skeleton: too many animations"};
    for (const auto& [name, a] : animations.items()) {
        const std::string where = fmt::format("animation \"{}\"", name);
        if (name.empty() || !a.is_object())
            throw Bad{where + ": must be a named object"};
        SkeletonAnimationClip clip;
        clip.name = name;
        // The latest key time over all timelines of the clip, used as the default duration: bone
        // keys ending at 1.0 and attachment keys ending at 0.4 give 1.0.
        float last = 0.0f;
        const json& bones = Member(a, "bones", json::value_t::object, where);
        for (const auto& [boneName, timelines] : bones.items()) {
            const int bone = data.FindBone(boneName);
            if (bone < 0 || !timelines.is_object())
                throw Bad{fmt::format("{}: no bone \"{}\"", where, boneName)};
            for (const auto& [kind, list] : timelines.items()) {
                BoneTimeline t;
                t.bone = bone;
                // Translate and scale carry two values per key; only rotate lowers this to 1.
                int width = 2;
                if (kind == "rotate") {
                    t.kind = BoneTimeline::Kind::Rotate;
                    width = 1;
                } else if (kind == "translate") {
                    t.kind = BoneTimeline::Kind::Translate;
                } else if (kind == "scale") {
                    t.kind = BoneTimeline::Kind::Scale;
                } else {
                    throw Bad{fmt::format("{} bone \"{}\": unknown timeline \"{}\"", where, boneName, kind)};
                }
                t.keys = Keys(list, width, fmt::format("{} bone \"{}\" {}", where, boneName, kind));
                last = std::max(last, t.keys.back()[0]);
                clip.bones.push_back(std::move(t));
            }
        }
        const json& attachments = Member(a, "attachments", json::value_t::object, where);
        for (const auto& [slotName, list] : attachments.items()) {
            const std::string at = fmt::format("{} slot \"{}\"", where, slotName);
            AttachmentTimeline t;
            t.slot = data.FindSlot(slotName);
            if (t.slot < 0)
                throw Bad{at + ": no such slot"};
            if (!list.is_array() || list.empty() || list.size() > kMaxKeys)
                throw Bad{at + ": must be a list of 1 to 4096 keys"};
            for (const json& k : list) {
                // Array type and size are tested before k[0] and k[1] are read, because indexing a
                // const JSON array past its end is undefined.
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() ||
                    !(k[1].is_string() || k[1].is_null()))
                    throw Bad{at + ": each key is [time, name or null]"};
                const float time = k[0].get<float>();
                if (!std::isfinite(time) || time < 0.0f || (!t.keys.empty() && time < t.keys.back().first))
                    throw Bad{at + ": key times must not be negative or go back"};
                std::optional<std::string> shown;
                // A null key stays nullopt and hides the slot's picture. An empty string is kept
                // as an empty name, unlike elsewhere, where Text refuses it.
                if (k[1].is_string())
                    shown = k[1].get<std::string>();
                t.keys.emplace_back(time, std::move(shown));
            }
            last = std::max(last, t.keys.back().first);
            clip.attachments.push_back(std::move(t));
        }
        // A given duration wins even when it is shorter than the last key, so keys may lie beyond
        // the end of the clip.
        clip.duration = Number(a, "duration", last, where);
        if (clip.duration < 0.0f)
            throw Bad{where + ": the duration must not be negative"};
        data.animations.push_back(std::move(clip));
    }
}

}  // namespace

// Scales the half extents first, then rotates, then offsets by (x, y), so the scale acts along the
// region's own axes. With width 2, height 1, rotation 90 and no offset, the lower left (-1, -0.5)
// lands at (0.5, -1). A negative scaleX mirrors the region, which puts the first corner on the
// right.
std::array<Vector2, 4> RegionAttachment::Corners() const {
    const float hw = width * 0.5f * scaleX;
    const float hh = height * 0.5f * scaleY;
    // The factor is pi / 180, since std::cos and std::sin take radians.
    const float r = rotation * 0.017453292519943295f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const auto place = [&](float lx, float ly) { return Vector2{x + lx * c - ly * s, y + lx * s + ly * c}; };
    return {place(-hw, -hh), place(hw, -hh), place(hw, hh), place(-hw, hh)};
}

std::shared_ptr<RegionAttachment> RegionAttachment::FromMaterial(std::string name,
                                                                 std::shared_ptr<const Material> material,
                                                                 float scale) {
    if (!material || !material->MainTexture())
        return nullptr;
    const Sprite& texture = *material->MainTexture();
    auto region = std::make_shared<RegionAttachment>();
    region->name = std::move(name);
    region->imageName = texture.Name();
    region->texture = material->MainTexture();
    // The absolute value keeps the region's size positive if the sprite reports a negative
    // dimension. A 256 x 128 texture at scale 0.01 becomes 2.56 x 1.28 units.
    region->width = static_cast<float>(std::abs(texture.Width())) * scale;
    region->height = static_cast<float>(std::abs(texture.Height())) * scale;
    // Moved last because the lines above still read through material.
    region->material = std::move(material);
    return region;
}

void Skin::SetAttachment(int slot, const std::string& name,
                         std::shared_ptr<const RegionAttachment> attachment) {
    // A null attachment is stored like any other, and Find then returns a pointer to an empty
    // shared_ptr, not nullptr.
    m_Attachments[{slot, name}] = std::move(attachment);
}

// The result points into the map. Adding other attachments leaves it valid, and replacing this one
// shows through it, but it must not outlive the skin.
const std::shared_ptr<const RegionAttachment>* Skin::Find(int slot, std::string_view name) const {
    auto it = m_Attachments.find(std::pair<int, std::string>{slot, std::string(name)});
    return it == m_Attachments.end() ? nullptr : &it->second;
}

// A linear search that returns the index, or -1. It is also used while the list is still being
// filled, where it sees only the bones stored so far.
int SkeletonData::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The pointer is borrowed from the shared_ptr in skins, so it lasts only while something still
// owns that skin.
Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& skin : skins)
        if (skin->Name() == name)
            return skin.get();
    return nullptr;
}

// Points into the animations vector, so adding or removing clips can invalidate it.
const SkeletonAnimationClip* SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& a : animations)
        if (a.name == name)
            return &a;
    return nullptr;
}

std::shared_ptr<SkeletonData> ParseSkeletonData(std::string_view text, std::string* error) {
    // The last argument turns exceptions off: malformed text gives a discarded value, tested
    // below, instead of a throw that the handler for Bad would not catch.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    // Returns nullptr so that each failure can report and leave in one statement. error may be
    // null, and it is left untouched on success.
    const auto fail = [error](std::string what) {
        if (error)
            *error = std::move(what);
        return nullptr;
    };
    if (doc.is_discarded() || !doc.is_object())
        return fail("skeleton: not a JSON object");
    // contains must come first, because operator[] on a const object requires the key to exist.
    if (!doc.contains("format") || doc["format"] != "skeleton/1")
        return fail("skeleton: \"format\" must be \"skeleton/1\"");
    auto data = std::make_shared<SkeletonData>();
    try {
        ParseBones(doc, *data);
        ParseSlots(doc, *data);
        ParseSkins(doc, *data);
        ParseAnimations(doc, *data);
    } catch (const Bad& bad) {
        return fail(bad.what);
    }
    // Guarantees a default skin in every parsed result, so DefaultSkin() is not null even for a
    // document without skins.
    if (!data->DefaultSkin())
        data->skins.insert(data->skins.begin(), std::make_shared<Skin>("default"));
    return data;
}

}  // namespace engine
