// A skeleton made from SkeletonData (its pose, skin and slot attachments) and the animation state
// that plays clips on it in tracks.
//
// Pose: each bone has local values (x, y, rotation in degrees, scale) that timelines set; the world
// matrices are computed by UpdateWorldTransform, in the skeleton's own space (the component places
// that space with its Transform). FlipX mirrors the whole figure about its root's vertical axis.
//
// Attachments: a slot shows the attachment its timeline or code names, looked up in the current skin,
// then in the default skin (none when neither has it). A slot may carry an override name: while it is
// set, every keyed frame of an attachment timeline that names an attachment for that slot shows the
// override instead (an empty override shows nothing); the setup pose keeps the slot's own setup
// attachment. This is how a figure shows a look chosen at run time wherever its animations show
// the slot's usual attachment.
//
// Tracks: SetAnimation(track, name, loop) replaces what the track plays: the old entry gets
// Interrupt then End, and what its clip had keyed goes back to the setup pose; the new entry gets
// Start at its first update (so callbacks set right after SetAnimation hear it). Complete comes each
// time a looping clip wraps and once when a clip that does not loop reaches its end (it then holds its
// last pose). ClearTrack ends the track's entry (End). Callbacks run after the update or call that
// caused them, in order, entry callbacks before the state's; a callback may set animations again.
//
// Thread: main thread only. Ownership: the skeleton shares its data; entries are shared so a
// callback may keep one.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace engine {

struct Bone {
    const BoneData* data = nullptr;
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    // World matrix in the skeleton's space: world = (a b; c d) * local + (worldX, worldY).
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;

    Vector2 LocalToWorld(Vector2 local) const {
        return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY};
    }
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    std::optional<std::string> attachmentName;
    std::shared_ptr<const RegionAttachment> attachment;  // none when the name resolves to nothing
    // Shown instead of the keyed attachment (see above); none by default.
    std::optional<std::string> attachmentOverride;
    Color color;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);

    const std::shared_ptr<SkeletonData>& Data() const { return m_Data; }
    std::vector<Bone>& Bones() { return m_Bones; }
    const std::vector<Bone>& Bones() const { return m_Bones; }
    std::vector<Slot>& Slots() { return m_Slots; }
    const std::vector<Slot>& Slots() const { return m_Slots; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);
    int FindSlotIndex(std::string_view name) const { return m_Data->FindSlot(name); }

    // The current skin (nullptr: only the default skin).
    Skin* CurrentSkin() const { return m_Skin; }
    // Changes the skin by name (false and unchanged when the data has none); the attachments shown
    // are looked up again by their names.
    bool SetSkin(std::string_view name);

    // The attachment of that name for the slot: current skin first, then the default skin.
    std::shared_ptr<const RegionAttachment> GetAttachment(int slot, std::string_view name) const;
    // Shows the named attachment on the slot (none: nothing); false for an unknown slot.
    bool SetAttachment(std::string_view slot, std::optional<std::string> name);
    void SetSlotAttachment(Slot& slot, std::optional<std::string> name);

    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void SetToSetupPose() {
        SetBonesToSetupPose();
        SetSlotsToSetupPose();
    }

    bool FlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }

    void UpdateWorldTransform();

private:
    std::shared_ptr<SkeletonData> m_Data;
    std::vector<Bone> m_Bones;
    std::vector<Slot> m_Slots;
    Skin* m_Skin = nullptr;
    bool m_FlipX = false;
};

// Poses skeleton as clip has it at time (clamped to the clip; for a looping clip, wrapped).
void ApplyClip(const SkeletonAnimationClip& clip, Skeleton& skeleton, float time, bool loop);
// Puts back to the setup pose what clip keys (a clip that stops playing).
void ResetClip(const SkeletonAnimationClip& clip, Skeleton& skeleton);

class TrackEntry;
using TrackCallback = std::function<void(TrackEntry&)>;

class TrackEntry {
public:
    const SkeletonAnimationClip& Animation() const { return *m_Clip; }
    const std::string& AnimationName() const { return m_Clip->name; }
    int TrackIndex() const { return m_Track; }
    bool Loop() const { return m_Loop; }
    // Seconds played (scaled by TimeScale), not wrapped.
    float TrackTime() const { return m_Time; }
    void SetTrackTime(float seconds) { m_Time = seconds; }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    TrackCallback onStart;
    TrackCallback onInterrupt;
    TrackCallback onComplete;
    TrackCallback onEnd;

private:
    friend class AnimationState;
    const SkeletonAnimationClip* m_Clip = nullptr;
    int m_Track = 0;
    bool m_Loop = false;
    float m_Time = 0.0f;
    float m_TimeScale = 1.0f;
    bool m_Started = false;
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 16;

    explicit AnimationState(std::shared_ptr<SkeletonData> data) : m_Data(std::move(data)) {}

    // Plays the named clip on track (0..15); nullptr (warning) for an unknown name or track.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop,
                                             Skeleton* skeleton = nullptr);
    // The entry playing on track, or nullptr.
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    void ClearTrack(int track, Skeleton* skeleton = nullptr);
    void ClearTracks(Skeleton* skeleton = nullptr);

    // Advances every track by seconds (times each entry's scale); fires Start and Complete.
    void Update(float seconds);
    // Poses skeleton from every track, lowest first.
    void Apply(Skeleton& skeleton) const;

    TrackCallback onStart;
    TrackCallback onInterrupt;
    TrackCallback onComplete;
    TrackCallback onEnd;

private:
    enum class Kind { Start, Interrupt, Complete, End };
    void Queue(Kind kind, std::shared_ptr<TrackEntry> entry) { m_Queue.push_back({kind, std::move(entry)}); }
    void Drain();

    std::shared_ptr<SkeletonData> m_Data;
    std::vector<std::shared_ptr<TrackEntry>> m_Tracks;
    std::vector<std::pair<Kind, std::shared_ptr<TrackEntry>>> m_Queue;
    bool m_Draining = false;
};

}  // namespace engine
