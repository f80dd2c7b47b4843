// Skeleton components: a skeletal figure on a scene object, posed by animation tracks, by an
// Animator, or shown in the UI.
//
// - SkeletonRenderer: holds the skeleton built from its data (a text asset in the format of
//   SkeletonData.h; every component using the same asset shares one SkeletonData, skins included)
//   and the initial skin, and draws its slots' regions through the cameras as a Renderer
//   (Renderer.h: sorting layer and order). It poses nothing by itself.
// - SkeletonAnimation: plays clips in tracks through an AnimationState (Skeleton.h); starts with
//   animationName on track 0 when one is given; advances in Update by the frame time x timeScale.
// - SkeletonAnimator: a SkeletonAnimation whose track 0 follows the Animator on the same object:
//   whenever the Animator enters a state, the state's motion starts (looping as the state says, at
//   its speed).
// - SkeletonGraphic: the UI variant (a figure on a canvas, such as a character preview). Initialize
//   (true) rebuilds it as a whole (skeleton, animation state, initial skin, starting animation), and
//   the rebuild hook runs at the end of every initialisation. It draws with the canvas, not through
//   the cameras: it puts a SkeletonGraphicMesh (a UI Graphic, no pointer target) on its object, which
//   adds the regions to the canvas's draw list, one skeleton unit being unitsPerSkeletonUnit (100)
//   canvas units from the object's pivot.
//
// Initialisation happens in Awake (or when SetSkeletonData is called). Without data, or with data
// that does not parse (logged once per asset), the component is invalid: IsValid() is false, nothing
// is drawn and calls that need a skeleton do nothing. The world pose is updated after every Update
// and every Initialize.
//
// Template fields: "skeletonData" (text asset), "initialSkinName", "images" (sprites that regions
// name by "image"), "color" (tint), "sortingLayerName", "sortingOrder"; SkeletonGraphic also
// "unitsPerSkeletonUnit"; SkeletonAnimation, SkeletonAnimator
// and SkeletonGraphic add "animationName", "loop", "timeScale".
//
// Thread: main thread only. Lifetime: the skeleton lives with the component.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Material;
class Sprite;
class TextAsset;

// One region to draw: world corners counter-clockwise from the lower left, texture coordinates
// {u, v, u2, v2} (v down), the tint, and the picture (none: a flat colour).
struct SkeletonQuad {
    std::array<Vector3, 4> corners;
    std::array<float, 4> uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color color;
    std::shared_ptr<const Sprite> texture;
    std::shared_ptr<const Material> material;
};

class SkeletonRenderer : public Renderer {
public:
    SkeletonRenderer() = default;
    SkeletonRenderer(const SkeletonRenderer& other);
    ~SkeletonRenderer() override;
    SkeletonRenderer& operator=(const SkeletonRenderer&) = delete;

    // Builds the skeleton (again when overwrite, or when there is none yet).
    void Initialize(bool overwrite);
    // Uses data made in code instead of the asset, and initialises at once.
    void SetSkeletonData(std::shared_ptr<SkeletonData> data);

    bool IsValid() const { return m_Skeleton != nullptr; }
    Skeleton* GetSkeleton() const { return m_Skeleton.get(); }
    const std::shared_ptr<SkeletonData>& Data() const { return m_Data; }

    const std::string& InitialSkinName() const { return m_InitialSkinName; }
    void SetInitialSkinName(std::string name) { m_InitialSkinName = std::move(name); }
    Color Tint() const { return m_Color; }
    void SetTint(Color color) { m_Color = color; }

    // Attachment timelines of the shared data (every figure of the data sees a change).
    // The first attachment timeline of animation whose slot is slotname; null when the data, the
    // animation or the slot is missing or no timeline keys that slot.
    AttachmentTimeline* GetTimeLine(std::string_view animation, std::string_view slotname) const;
    // A copy of timeline with every non-empty attachment name replaced by newname (null and empty
    // names kept); timeline itself is unchanged.
    static AttachmentTimeline GetNewTimeLine(const AttachmentTimeline& timeline, const std::string& newname);
    // In place: every non-null attachment name of every attachment timeline of slotname in
    // animationname becomes newattach. Nothing when the animation or the slot is missing.
    void SetNewAnimationName(std::string_view animationname, std::string_view slotname,
                             const std::string& newattach);

    // The quads of the slots that show an attachment, back to front, placed by the Transform.
    std::vector<SkeletonQuad> BuildQuads() const;
    // The same in the skeleton's own space (z 0), before the Transform.
    std::vector<SkeletonQuad> BuildLocalQuads() const;

    // Renderer: the box around the quads, and the quads drawn through the camera (two triangles
    // each; a region without a picture is a flat colour).
    Bounds GetBounds() const override;
    void Draw(const RenderContext& context) const override;

protected:
    void Awake() override { Initialize(false); }
    // Called at the end of every initialisation, skeleton made.
    virtual void OnInitialized() {}
    void UpdatePose();

    std::shared_ptr<const TextAsset> m_DataAsset;
    std::string m_InitialSkinName;
    std::vector<std::shared_ptr<const Sprite>> m_Images;
    Color m_Color;

private:
    friend void RegisterAnimComponents();
    std::shared_ptr<SkeletonData> m_Data;
    std::unique_ptr<Skeleton> m_Skeleton;
    bool m_CodeData = false;
};

class SkeletonAnimation : public SkeletonRenderer {
public:
    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& other);

    // Null while the component is not valid.
    AnimationState* State() const { return m_State.get(); }
    // Plays a clip (see AnimationState::SetAnimation); nullptr when invalid or unknown.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);

    const std::string& AnimationName() const { return m_AnimationName; }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    // Attachment names kept per uid: for each key of timeline in order, name where the key names an
    // attachment and null where it names none. A later call for the same uid replaces the list.
    void SetNames(const AttachmentTimeline& timeline, std::int64_t uid, const std::string& name);
    // The list kept for uid, or null.
    const std::vector<std::optional<std::string>>* Names(std::int64_t uid) const;
    // Looks the list of uid up; nothing uses it yet.
    void updateBombAttachment(std::int64_t uid);

protected:
    void OnInitialized() override;
    void Update() override;

    std::string m_AnimationName;
    bool m_Loop = true;
    float m_TimeScale = 1.0f;

private:
    friend void RegisterAnimComponents();
    std::unique_ptr<AnimationState> m_State;
    // A state replaced while it ran its callbacks (a callback re-initialised the figure) lives until
    // that update is over.
    std::unique_ptr<AnimationState> m_Retired;
    bool m_Updating = false;
    std::map<std::int64_t, std::vector<std::optional<std::string>>> m_Names;
};

class SkeletonAnimator : public SkeletonAnimation {
public:
    SkeletonAnimator() = default;
    SkeletonAnimator(const SkeletonAnimator& other) : SkeletonAnimation(other) {}

protected:
    void OnInitialized() override;
    void Update() override;

private:
    std::uint64_t m_FollowedSerial = 0;
};

class SkeletonGraphic : public SkeletonAnimation {
public:
    SkeletonGraphic() = default;
    SkeletonGraphic(const SkeletonGraphic& other)
        : SkeletonAnimation(other), m_UnitsPerSkeletonUnit(other.m_UnitsPerSkeletonUnit) {}

    // Runs at the end of every initialisation (and at once when the graphic is valid already).
    void SetRebuildHook(std::function<void(SkeletonGraphic&)> hook);

    // Canvas units per skeleton unit (100 by default).
    float UnitsPerSkeletonUnit() const { return m_UnitsPerSkeletonUnit; }
    void SetUnitsPerSkeletonUnit(float units) { m_UnitsPerSkeletonUnit = units; }

    // Drawn by the canvas (SkeletonGraphicMesh), not through the cameras.
    void Draw(const RenderContext&) const override {}

protected:
    void Awake() override;
    void OnInitialized() override;

private:
    friend void RegisterAnimComponents();
    std::function<void(SkeletonGraphic&)> m_RebuildHook;
    float m_UnitsPerSkeletonUnit = 100.0f;
};

// The canvas side of a SkeletonGraphic on the same object (added by it): adds its regions to the
// draw list, tinted by the graphic's colour.
class SkeletonGraphicMesh : public Graphic {
public:
    SkeletonGraphicMesh() { SetRaycastTarget(false); }
    SkeletonGraphicMesh(const SkeletonGraphicMesh&) = default;
    void Populate(UIDrawContext& context) override;
};

// Registers SkeletonAnimation, SkeletonAnimator, SkeletonGraphic, SkeletonGraphicMesh and Animator with the
// component registry under those names, with the template fields their headers list. Safe to call again.
void RegisterAnimComponents();

}  // namespace engine
