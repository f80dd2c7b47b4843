/*
 * Poses a bone hierarchy from keyed clips and runs the tracks that decide which clip applies at
 * what time. AnimationState::Update moves each entry's time forward and queues events, Apply has
 * ApplyClip write the sampled keys into local bone values and slot attachments, and
 * UpdateWorldTransform turns those locals into matrices. Callers must keep that order, because
 * posing does not refresh the matrices. Bones, slots and track entries point into the lists of the
 * shared SkeletonData, so those lists must not be reallocated while in use.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;

// The values of a bone timeline at time: (a, b) interpolated linearly; nullopt before the first key.
std::optional<std::array<float, 2>> Sample(const BoneTimeline& t, float time) {
    const auto& keys = t.keys;
    if (keys.empty() || time < keys.front()[0])
        return std::nullopt;
    if (time >= keys.back()[0])
        return std::array<float, 2>{keys.back()[1], keys.back()[2]};
    // Finds the first key strictly later than time, which needs keys sorted by time. The two
    // returns above guarantee a key on either side, so next - 1 is valid.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float value, const std::array<float, 3>& key) { return value < key[0]; });
    const auto& k1 = *next;
    const auto& k0 = *(next - 1);
    const float span = k1[0] - k0[0];
    // Keys at 1 s (value 10) and 3 s (value 20) sampled at 1.5 s give span 2, f 0.25 and value
    // 12.5.
    const float f = span > 0.0f ? (time - k0[0]) / span : 1.0f;
    // Angles get no shortest-way handling: rotation keys 170 and -170 pass through 0.
    return std::array<float, 2>{k0[1] + (k1[1] - k0[1]) * f, k0[2] + (k1[2] - k0[2]) * f};
}

float ClipTime(const SkeletonAnimationClip& clip, float time, bool loop) {
    if (clip.duration <= 0.0f)
        return 0.0f;
    // A 2 s clip at 5 s samples at 1 s when looping and at 2 s when not. A looping clip at exactly
    // its duration is back at 0, so its last key is not held there.
    if (loop)
        return std::fmod(std::max(time, 0.0f), clip.duration);
    return std::clamp(time, 0.0f, clip.duration);
}

}  // namespace

// ---- skeleton -------------------------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : m_Data(std::move(data)) {
    // Bones and slots are built in the data's order, so an index into the data's lists also serves
    // for m_Bones and m_Slots.
    for (const BoneData& b : m_Data->bones) {
        Bone bone;
        bone.data = &b;
        m_Bones.push_back(bone);
    }
    for (const SlotData& s : m_Data->slots) {
        Slot slot;
        slot.data = &s;
        slot.bone = s.bone;
        m_Slots.push_back(std::move(slot));
    }
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    const int i = m_Data->FindBone(name);
    return i < 0 ? nullptr : &m_Bones[i];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    const int i = m_Data->FindSlot(name);
    return i < 0 ? nullptr : &m_Slots[i];
}

bool Skeleton::SetSkin(std::string_view name) {
    Skin* skin = m_Data->FindSkin(name);
    if (!skin)
        return false;
    m_Skin = skin;
    // Names are kept even when they resolved to nothing, so a slot that was blank under the old
    // skin can appear under the new one.
    for (Slot& slot : m_Slots)
        SetSlotAttachment(slot, slot.attachmentName);
    return true;
}

std::shared_ptr<const RegionAttachment> Skeleton::GetAttachment(int slot, std::string_view name) const {
    if (m_Skin)
        if (const auto* found = m_Skin->Find(slot, name))
            return *found;
    if (const Skin* fallback = m_Data->DefaultSkin())
        if (const auto* found = fallback->Find(slot, name))
            return *found;
    return nullptr;
}

bool Skeleton::SetAttachment(std::string_view slot, std::optional<std::string> name) {
    Slot* s = FindSlot(slot);
    if (!s)
        return false;
    SetSlotAttachment(*s, std::move(name));
    return true;
}

void Skeleton::SetSlotAttachment(Slot& slot, std::optional<std::string> name) {
    // The index comes from the slot's address, so slot must be an element of m_Slots and not a
    // copy.
    const int index = static_cast<int>(&slot - m_Slots.data());
    // Resolved before the name is moved into the slot on the next line.
    slot.attachment = name ? GetAttachment(index, *name) : nullptr;
    slot.attachmentName = std::move(name);
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : m_Bones) {
        bone.x = bone.data->x;
        bone.y = bone.data->y;
        bone.rotation = bone.data->rotation;
        bone.scaleX = bone.data->scaleX;
        bone.scaleY = bone.data->scaleY;
    }
}

// Restores colour and attachment but leaves attachmentOverride set, so a chosen look survives a
// reset.
void Skeleton::SetSlotsToSetupPose() {
    for (Slot& slot : m_Slots) {
        slot.color = slot.data->color;
        SetSlotAttachment(slot, slot.data->attachment);
    }
}

// One forward pass: a parent must come before its children in the list, or they would use its
// matrix from the previous call.
void Skeleton::UpdateWorldTransform() {
    for (Bone& bone : m_Bones) {
        // A root takes this as its parent matrix. The flip enters only here and reaches the
        // children through their parents; a root at x = 10 lands at worldX -10.
        float pa = m_FlipX ? -1.0f : 1.0f, pb = 0.0f, pc = 0.0f, pd = 1.0f, px = 0.0f, py = 0.0f;
        if (bone.data->parent >= 0) {
            const Bone& p = m_Bones[bone.data->parent];
            pa = p.a;
            pb = p.b;
            pc = p.c;
            pd = p.d;
            px = p.worldX;
            py = p.worldY;
        }
        const float r = bone.rotation * kDegToRad;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        // Scale is applied before rotation: at 90 degrees with scaleX 2, la is 0 and lc is 2, so
        // the bone's x axis points up at double length.
        const float la = cs * bone.scaleX, lb = -sn * bone.scaleY, lc = sn * bone.scaleX,
                    ld = cs * bone.scaleY;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        // The origin goes through the parent's matrix only; a bone's own rotation and scale affect
        // its children and attachments, not its position.
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
    }
}

// ---- clips ----------------------------------------------------------------------------------

void ApplyClip(const SkeletonAnimationClip& clip, Skeleton& skeleton, float time, bool loop) {
    const float t = ClipTime(clip, time, loop);
    auto& bones = skeleton.Bones();
    for (const BoneTimeline& timeline : clip.bones) {
        Bone& bone = bones[timeline.bone];
        const BoneData& setup = *bone.data;
        const auto v = Sample(timeline, t);
        // Keys are relative to the setup pose, offsets for rotation and translation but factors
        // for scale: setup rotation 30 with key 15 gives 45, setup scale 2 with key 0.5 gives 1.
        // Starting from setup each time keeps repeated calls from accumulating.
        switch (timeline.kind) {
            case BoneTimeline::Kind::Rotate:
                bone.rotation = setup.rotation + (v ? (*v)[0] : 0.0f);
                break;
            case BoneTimeline::Kind::Translate:
                bone.x = setup.x + (v ? (*v)[0] : 0.0f);
                bone.y = setup.y + (v ? (*v)[1] : 0.0f);
                break;
            case BoneTimeline::Kind::Scale:
                bone.scaleX = setup.scaleX * (v ? (*v)[0] : 1.0f);
                bone.scaleY = setup.scaleY * (v ? (*v)[1] : 1.0f);
                break;
        }
    }
    auto& slots = skeleton.Slots();
    for (const AttachmentTimeline& timeline : clip.attachments) {
        Slot& slot = slots[timeline.slot];
        if (timeline.keys.empty() || t < timeline.keys.front().first) {
            skeleton.SetSlotAttachment(slot, slot.data->attachment);  // the setup pose
            continue;
        }
        // Attachment keys step instead of blending: the latest key at or before t holds until the
        // next one.
        auto key = std::upper_bound(timeline.keys.begin(), timeline.keys.end(), t,
                                    [](float value, const auto& k) { return value < k.first; });
        std::optional<std::string> name = (key - 1)->second;
        // Only a key that names something is overridden; a key without a name still hides the
        // slot.
        if (name && slot.attachmentOverride)
            name = *slot.attachmentOverride;
        skeleton.SetSlotAttachment(slot, std::move(name));
    }
}

// Touches only what the clip has timelines for, so poses set elsewhere stay. World matrices are
// left for the caller to update.
void ResetClip(const SkeletonAnimationClip& clip, Skeleton& skeleton) {
    auto& bones = skeleton.Bones();
    for (const BoneTimeline& timeline : clip.bones) {
        Bone& bone = bones[timeline.bone];
        bone.x = bone.data->x;
        bone.y = bone.data->y;
        bone.rotation = bone.data->rotation;
        bone.scaleX = bone.data->scaleX;
        bone.scaleY = bone.data->scaleY;
    }
    auto& slots = skeleton.Slots();
    for (const AttachmentTimeline& timeline : clip.attachments)
        skeleton.SetSlotAttachment(slots[timeline.slot], slots[timeline.slot].data->attachment);
}

// ---- animation state ------------------------------------------------------------------------

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop,
                                                         Skeleton* skeleton) {
    // Both refusals return before any change, so the track keeps playing what it had.
    if (track < 0 || track >= kMaxTracks) {
        Log::Warning(fmt::format("AnimationState: track {} out of range 0..{}", track, kMaxTracks - 1));
        return nullptr;
    }
    const SkeletonAnimationClip* clip = m_Data->FindAnimation(name);
    if (!clip) {
        Log::Warning(fmt::format("AnimationState: no animation \"{}\"", name));
        return nullptr;
    }
    if (m_Tracks.size() <= static_cast<std::size_t>(track))
        m_Tracks.resize(track + 1);
    // Without the reset, bones keyed by the old clip but not by the new one would stay in their
    // last pose.
    if (auto old = m_Tracks[track]) {
        if (skeleton)
            ResetClip(*old->m_Clip, *skeleton);
        Queue(Kind::Interrupt, old);
        Queue(Kind::End, old);
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->m_Clip = clip;
    entry->m_Track = track;
    entry->m_Loop = loop;
    m_Tracks[track] = entry;
    // Callbacks run once the new entry is in place, so GetCurrent inside the old entry's End gives
    // the replacement.
    Drain();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= m_Tracks.size())
        return nullptr;
    return m_Tracks[track];
}

void AnimationState::ClearTrack(int track, Skeleton* skeleton) {
    auto old = GetCurrent(track);
    if (!old)
        return;
    // Emptied before the callbacks run; old keeps the entry alive for them. No Interrupt is sent
    // here, only End.
    m_Tracks[track].reset();
    if (skeleton)
        ResetClip(*old->m_Clip, *skeleton);
    Queue(Kind::End, old);
    Drain();
}

void AnimationState::ClearTracks(Skeleton* skeleton) {
    for (std::size_t i = 0; i < m_Tracks.size(); ++i)
        ClearTrack(static_cast<int>(i), skeleton);
}

void AnimationState::Update(float seconds) {
    const auto tracks = m_Tracks;
    for (const auto& entry : tracks) {
        if (!entry)
            continue;
        const bool first = !entry->m_Started;
        if (first) {
            entry->m_Started = true;
            Queue(Kind::Start, entry);
        }
        const float before = entry->m_Time;
        entry->m_Time += seconds * entry->m_TimeScale;
        const float d = entry->m_Clip->duration;
        // A clip without length completes on its first update, looping or not.
        if (d <= 0.0f) {
            if (first)
                Queue(Kind::Complete, entry);
        } else if (entry->m_Loop) {
            // Counts the loop ends crossed in this step: duration 2, from 1.5 to 4.5, is 2 - 0 = 2
            // Completes. At most 16 are queued per update, and moving backwards queues none.
            const auto wraps = static_cast<long long>(std::floor(entry->m_Time / d)) -
                               static_cast<long long>(std::floor(before / d));
            for (long long i = 0; i < std::min(wraps, 16LL); ++i)
                Queue(Kind::Complete, entry);
        } else if (before < d && entry->m_Time >= d) {
            Queue(Kind::Complete, entry);
        }
    }
    // Events wait until every track has advanced, so a callback sees all track times up to date.
    Drain();
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Timelines write full values, so where two tracks key the same bone value or slot the higher
    // track wins.
    for (const auto& entry : m_Tracks)
        if (entry)
            ApplyClip(*entry->m_Clip, skeleton, entry->m_Time, entry->m_Loop);
}

void AnimationState::Drain() {
    // A nested call from a callback leaves its events to the outer loop, which keeps the order in
    // which they were queued.
    if (m_Draining)
        return;
    m_Draining = true;
    // Indexed, with the size read again each round, because callbacks may append to m_Queue and
    // invalidate iterators.
    for (std::size_t i = 0; i < m_Queue.size(); ++i) {
        const Kind kind = m_Queue[i].first;  // copied: a callback may queue more
        const std::shared_ptr<TrackEntry> entry = m_Queue[i].second;
        const auto fire = [&entry](const TrackCallback& entryCallback, const TrackCallback& stateCallback) {
            if (entryCallback)
                entryCallback(*entry);
            if (stateCallback)
                stateCallback(*entry);
        };
        switch (kind) {
            case Kind::Start:
                fire(entry->onStart, onStart);
                break;
            case Kind::Interrupt:
                fire(entry->onInterrupt, onInterrupt);
                break;
            case Kind::Complete:
                fire(entry->onComplete, onComplete);
                break;
            case Kind::End:
                fire(entry->onEnd, onEnd);
                break;
        }
    }
    m_Queue.clear();
    m_Draining = false;
}

}  // namespace engine
