/*
 * Turns skeleton data into posed, drawable quads and drives the animation each frame, for world
 * rendering, for an Animator to steer, and for UI. Initialize obtains the data, builds the
 * Skeleton, applies the skin and calls OnInitialized, where the animation components create their
 * state and start the configured clip. After that, Update advances the state, applies it and
 * refreshes the world matrices, which BuildLocalQuads reads when something is drawn. Data that
 * comes from an asset is shared through a cache, so edits to its timelines reach every skeleton
 * made from that asset.
 */
#include "engine/anim/SkeletonComponents.h"

#include <map>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// One SkeletonData per data asset for the run, so skins extended at run time are shared by every
// skeleton of that asset. Main thread only.
struct CachedData {
    std::shared_ptr<const TextAsset> asset;  // kept so the key stays unique
    std::shared_ptr<SkeletonData> data;      // none when the asset did not parse
};
std::map<const TextAsset*, CachedData>& Cache() {
    static std::map<const TextAsset*, CachedData> cache;
    return cache;
}

// The asset must not be null. A failed parse is cached as well, so the error is logged once and
// later calls return null without parsing again.
std::shared_ptr<SkeletonData> DataFor(const std::shared_ptr<const TextAsset>& asset) {
    auto it = Cache().find(asset.get());
    if (it != Cache().end())
        return it->second.data;
    std::string error;
    auto data = ParseSkeletonData(asset->Text(), &error);
    if (!data)
        Log::Error(fmt::format("skeleton data \"{}\": {}", asset->Name(), error));
    Cache()[asset.get()] = {asset, data};
    return data;
}

}  // namespace

// ---- renderer -------------------------------------------------------------------------------

SkeletonRenderer::~SkeletonRenderer() = default;

// The built skeleton is not copied, so a copy makes its own in Initialize. Data given in code is
// carried over because it cannot be found again through the asset.
SkeletonRenderer::SkeletonRenderer(const SkeletonRenderer& other)
    : Renderer(other),
      m_DataAsset(other.m_DataAsset),
      m_InitialSkinName(other.m_InitialSkinName),
      m_Images(other.m_Images),
      m_Color(other.m_Color),
      m_Data(other.m_CodeData ? other.m_Data : nullptr),
      m_CodeData(other.m_CodeData) {}

void SkeletonRenderer::SetSkeletonData(std::shared_ptr<SkeletonData> data) {
    m_Data = std::move(data);
    // Passing null hands control back to the data asset, which Initialize then looks up.
    m_CodeData = m_Data != nullptr;
    Initialize(true);
}

void SkeletonRenderer::Initialize(bool overwrite) {
    if (m_Skeleton && !overwrite)
        return;
    m_Skeleton.reset();
    if (!m_CodeData)
        m_Data = m_DataAsset ? DataFor(m_DataAsset) : nullptr;
    if (!m_Data)
        return;  // no data yet (given later in code), or data that did not parse (logged once)
    m_Skeleton = std::make_unique<Skeleton>(m_Data);
    // An unknown skin only warns; the skeleton goes on with the default skin.
    if (!m_InitialSkinName.empty() && !m_Skeleton->SetSkin(m_InitialSkinName))
        Log::Warning(fmt::format("{} on \"{}\": no skin \"{}\"", TypeName(), Name(), m_InitialSkinName));
    m_Skeleton->SetSlotsToSetupPose();
    OnInitialized();
    // Comes after OnInitialized because that may pose the bones, and quads built from the old
    // matrices would show the setup pose.
    m_Skeleton->UpdateWorldTransform();
}

void SkeletonRenderer::UpdatePose() {
    if (m_Skeleton)
        m_Skeleton->UpdateWorldTransform();
}

std::vector<SkeletonQuad> SkeletonRenderer::BuildLocalQuads() const {
    std::vector<SkeletonQuad> quads;
    if (!m_Skeleton)
        return quads;
    // Slot order is draw order, later slots on top. Slots without an attachment give no quad, so a
    // quad's index is not a slot index.
    for (const Slot& slot : m_Skeleton->Slots()) {
        if (!slot.attachment)
            continue;
        const RegionAttachment& region = *slot.attachment;
        const Bone& bone = m_Skeleton->Bones()[slot.bone];
        SkeletonQuad quad;
        const auto corners = region.Corners();
        for (int i = 0; i < 4; ++i) {
            const Vector2 p = bone.LocalToWorld(corners[i]);
            quad.corners[i] = {p.x, p.y, 0.0f};
        }
        for (int i = 0; i < 4; ++i)
            quad.uv[i] = region.uv[i];
        // Renderer, slot and region tints multiply: alphas 0.5, 0.5 and 1 give 0.25.
        quad.color = {m_Color.r * slot.color.r * region.color.r, m_Color.g * slot.color.g * region.color.g,
                      m_Color.b * slot.color.b * region.color.b, m_Color.a * slot.color.a * region.color.a};
        // The picture is the region's own, else an entry of m_Images with the region's image name
        // (the last match wins), else the material's main texture. A quad that finds none is still
        // added.
        quad.texture = region.texture;
        if (!quad.texture && !region.imageName.empty())
            for (const auto& image : m_Images)
                if (image && image->Name() == region.imageName)
                    quad.texture = image;
        if (!quad.texture && region.material)
            quad.texture = region.material->MainTexture();
        quad.material = region.material;
        quads.push_back(std::move(quad));
    }
    return quads;
}

// Moves the quads from skeleton space to world space through the component's Transform.
std::vector<SkeletonQuad> SkeletonRenderer::BuildQuads() const {
    std::vector<SkeletonQuad> quads = BuildLocalQuads();
    const Transform& transform = GetTransform();
    for (SkeletonQuad& quad : quads)
        for (Vector3& corner : quad.corners)
            corner = transform.TransformPoint(corner);
    return quads;
}

Bounds SkeletonRenderer::GetBounds() const {
    const auto quads = BuildQuads();
    Bounds bounds;
    bounds.center = GetTransform().Position();
    bool first = true;
    for (const SkeletonQuad& quad : quads)
        for (const Vector3& corner : quad.corners) {
            // Starts the box at the first corner, since encapsulating from the Transform's
            // position would stretch it to include that point. With no quads the centre stays at
            // the position.
            if (first) {
                bounds.center = corner;
                bounds.extents = {};
                first = false;
            } else {
                bounds.Encapsulate(corner);
            }
        }
    return bounds;
}

void SkeletonRenderer::Draw(const RenderContext& context) const {
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr int kIndices[] = {0, 1, 2, 0, 2, 3};
    for (const SkeletonQuad& quad : BuildQuads()) {
        const std::shared_ptr<const Sprite>& picture = quad.texture;
        // Corners run counter-clockwise from the lower left; v grows downwards.
        const float u = quad.uv[0], v = quad.uv[1], u2 = quad.uv[2], v2 = quad.uv[3];
        const Vector2 uvs[4] = {{u, v2}, {u2, v2}, {u2, v}, {u, v}};
        Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i] = {{quad.corners[i].x, quad.corners[i].y}, quad.color, uvs[i]};
        context.DrawTriangles(picture, vertices, kIndices);
    }
}

// ---- animation ------------------------------------------------------------------------------

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : SkeletonRenderer(other),
      m_AnimationName(other.m_AnimationName),
      m_Loop(other.m_Loop),
      m_TimeScale(other.m_TimeScale) {}

void SkeletonAnimation::OnInitialized() {
    // During Update the old state is still running its callbacks, and one of them may have led
    // here. Parking it in m_Retired keeps it from being destroyed under its own call.
    if (m_Updating)
        m_Retired = std::move(m_State);
    m_State = std::make_unique<AnimationState>(Data());
    if (!m_AnimationName.empty())
        m_State->SetAnimation(0, m_AnimationName, m_Loop, GetSkeleton());
    // Poses at time 0 right away, so the first picture shows the clip's opening and not the setup
    // pose. Start still waits for the first Update.
    m_State->Apply(*GetSkeleton());
}

AttachmentTimeline* SkeletonRenderer::GetTimeLine(std::string_view animation,
                                                  std::string_view slotname) const {
    // The pointer returned leads into the shared data, so writing through it changes the clip for
    // other skeletons too.
    if (!m_Data)
        return nullptr;
    const int slot = m_Data->FindSlot(slotname);
    for (SkeletonAnimationClip& clip : m_Data->animations) {
        if (clip.name != animation)
            continue;
        for (AttachmentTimeline& timeline : clip.attachments) {
            if (timeline.slot == slot)
                return &timeline;
        }
        // Only the first clip of that name is searched.
        return nullptr;
    }
    return nullptr;
}

AttachmentTimeline SkeletonRenderer::GetNewTimeLine(const AttachmentTimeline& timeline,
                                                    const std::string& newname) {
    // Works on a copy and leaves the given timeline alone. Keys without a name, or with an empty
    // one, stay as they are, so the moments when the slot is hidden are kept.
    AttachmentTimeline copy = timeline;
    for (auto& key : copy.keys) {
        if (key.second && !key.second->empty())
            key.second = newname;
    }
    return copy;
}

void SkeletonRenderer::SetNewAnimationName(std::string_view animationname, std::string_view slotname,
                                           const std::string& newattach) {
    if (!m_Data)
        return;
    const int slot = m_Data->FindSlot(slotname);
    if (slot < 0)
        return;
    // Rewrites the shared clip in place. Slots already showing the old attachment change when the
    // clip is next applied.
    for (SkeletonAnimationClip& clip : m_Data->animations) {
        if (clip.name != animationname)
            continue;
        for (AttachmentTimeline& timeline : clip.attachments) {
            if (timeline.slot != slot)
                continue;
            // Unlike GetNewTimeLine, this also replaces names that are empty; only keys with no
            // name are skipped.
            for (auto& key : timeline.keys) {
                if (key.second)
                    key.second = newattach;
            }
        }
        return;
    }
}

void SkeletonAnimation::SetNames(const AttachmentTimeline& timeline, std::int64_t uid,
                                 const std::string& name) {
    std::vector<std::optional<std::string>> names;
    names.reserve(timeline.keys.size());
    // One element per key, in key order, so an index here matches the same index in timeline.keys.
    // Storing again under the same uid replaces the list.
    for (const auto& key : timeline.keys)
        names.push_back(key.second ? std::optional<std::string>(name) : std::nullopt);
    m_Names[uid] = std::move(names);
}

const std::vector<std::optional<std::string>>* SkeletonAnimation::Names(std::int64_t uid) const {
    const auto it = m_Names.find(uid);
    return it == m_Names.end() ? nullptr : &it->second;
}

void SkeletonAnimation::updateBombAttachment(std::int64_t uid) {
    static_cast<void>(Names(uid));
}

std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    if (!m_State)
        return nullptr;
    auto entry = m_State->SetAnimation(track, name, loop, GetSkeleton());
    // Applied at once, so the new clip is visible even if this component's Update has already run
    // this frame.
    m_State->Apply(*GetSkeleton());
    UpdatePose();
    return entry;
}

void SkeletonAnimation::Update() {
    if (!m_State)
        return;
    m_Updating = true;
    // Speeds multiply: a 0.02 s frame with component scale 2 and entry scale 0.5 advances the
    // entry by 0.02 s.
    m_State->Update(Time::DeltaTime() * m_TimeScale);
    m_Updating = false;
    // The replaced state's Update has returned by now, so it can be released.
    m_Retired.reset();
    // Checked again because a callback may have reinitialised the component and left it without a
    // skeleton.
    if (!m_State || !GetSkeleton())
        return;
    m_State->Apply(*GetSkeleton());
    UpdatePose();
}

void SkeletonAnimator::OnInitialized() {
    SkeletonAnimation::OnInitialized();
    // The new state has not been told what the Animator plays; clearing the serial makes the next
    // Update follow it again when the Animator's serial is not 0.
    m_FollowedSerial = 0;
}

void SkeletonAnimator::Update() {
    const Animator* animator = GetGameObject().GetComponent<Animator>();
    if (animator && animator->IsInitialized() && animator->StateSerial() != m_FollowedSerial) {
        // Recorded before the clip is tried, so a motion the data lacks warns once per state
        // change and not every frame.
        m_FollowedSerial = animator->StateSerial();
        const AnimatorState* state = animator->CurrentState();
        if (auto entry = SetAnimation(0, state->motion, state->loop))
            entry->SetTimeScale(state->speed);
    }
    // Runs after the switch, so a clip chosen this frame also advances this frame.
    SkeletonAnimation::Update();
}

void SkeletonGraphic::SetRebuildHook(std::function<void(SkeletonGraphic&)> hook) {
    m_RebuildHook = std::move(hook);
    // A hook set after initialisation is called at once, as it would otherwise wait for the next
    // rebuild.
    if (m_RebuildHook && IsValid())
        m_RebuildHook(*this);
}

void SkeletonGraphic::Awake() {
    // Added only when absent, so an object that already has the mesh does not get a second one.
    if (!GetComponent<SkeletonGraphicMesh>())
        GetGameObject().AddComponent<SkeletonGraphicMesh>();
    SkeletonAnimation::Awake();
}

void SkeletonGraphicMesh::Populate(UIDrawContext& context) {
    const SkeletonGraphic* graphic = GetComponent<SkeletonGraphic>();
    // The mesh is a component of its own, so it has to check that the graphic is enabled before
    // drawing for it.
    if (!graphic || !graphic->IsActiveAndEnabled())
        return;
    const engine::Color tint = DrawColor();
    const float units = graphic->UnitsPerSkeletonUnit();
    // Uses skeleton-space quads, without the Transform step of BuildQuads, and scales them to UI
    // units: x = 1.5 at 100 units becomes 150.
    for (const SkeletonQuad& quad : graphic->BuildLocalQuads()) {
        std::vector<Vector2> points;
        for (const Vector3& corner : quad.corners)
            points.push_back({corner.x * units, corner.y * units});
        const float u = quad.uv[0], v = quad.uv[1], u2 = quad.uv[2], v2 = quad.uv[3];
        const std::vector<Vector2> uvs{{u, v2}, {u2, v2}, {u2, v}, {u, v}};
        const engine::Color color{quad.color.r * tint.r, quad.color.g * tint.g, quad.color.b * tint.b,
                                  quad.color.a * tint.a};
        context.AddFan(points, uvs, color, quad.texture);
    }
}

void SkeletonGraphic::OnInitialized() {
    SkeletonAnimation::OnInitialized();
    // Called on every rebuild, once the state exists and the first pose is applied. Initialize
    // refreshes the world matrices only after this returns, so a hook that needs bone positions
    // must call UpdatePose first.
    if (m_RebuildHook)
        m_RebuildHook(*this);
}

}  // namespace engine
