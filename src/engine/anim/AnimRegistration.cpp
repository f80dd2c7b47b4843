// The animation components' entries in the component registry (template names and fields).
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/AssetField.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

// The controller of an Animator, in the form Animator.h gives (written back as null: the component is
// copied, never re-serialised).
template <>
struct FieldCodec<AnimatorController> {
    // Marks the controller as a plain value in the template, while images and skeleton data are
    // held by shared pointer.
    static constexpr bool kIsReference = false;
    // The whole graph is parsed before anything is moved into out, so a malformed controller
    // leaves out as it was; the parser's message goes to the log and the result is false.
    static bool Read(const nlohmann::json& j, AnimatorController& out, FieldContext*) {
        std::string error;
        auto controller = ParseAnimatorController(j, &error);
        if (!controller) {
            Log::Warning("Animator: " + error);
            return false;
        }
        out = std::move(*controller);
        return true;
    }
    static nlohmann::json Write(const AnimatorController&, FieldContext*) { return nullptr; }
};

namespace {

// Access to a member is checked where its address is taken, so RegisterAnimComponents collects the
// pointers here and SkeletonFields can use them without access of its own.
struct RendererMembers {
    std::shared_ptr<const TextAsset> SkeletonRenderer::*data;
    std::string SkeletonRenderer::*skin;
    std::vector<std::shared_ptr<const Sprite>> SkeletonRenderer::*images;
    Color SkeletonRenderer::*color;
    std::string SkeletonAnimation::*animation;
    bool SkeletonAnimation::*loop;
    float SkeletonAnimation::*timeScale;
    std::string Renderer::*sortingLayer;
    int Renderer::*sortingOrder;
};

// Gives the skeleton components one shared set of field names. Each static_cast re-types a pointer
// as a member of T, which compiles only when T and the declaring class are related by inheritance.
template <class T>
void SkeletonFields(TypeBuilder<T>& type, const RendererMembers& m) {
    type.Field("skeletonData", static_cast<std::shared_ptr<const TextAsset> T::*>(m.data))
        .Field("initialSkinName", static_cast<std::string T::*>(m.skin))
        .Field("images", static_cast<std::vector<std::shared_ptr<const Sprite>> T::*>(m.images))
        .Field("color", static_cast<Color T::*>(m.color))
        .Field("animationName", static_cast<std::string T::*>(m.animation))
        .Field("loop", static_cast<bool T::*>(m.loop))
        .Field("timeScale", static_cast<float T::*>(m.timeScale))
        .Field("sortingLayerName", static_cast<std::string T::*>(m.sortingLayer))
        .Field("sortingOrder", static_cast<int T::*>(m.sortingOrder));
}

}  // namespace

void RegisterAnimComponents() {
    auto& registry = ComponentRegistry::Instance();
    // The field is filled through the member pointer, not through SetController, so no Reset has
    // run by then; Animator::OnEnable finds m_State still at -1 and does it.
    registry.Register<Animator>("Animator").Field("controller", &Animator::m_Controller);
    const RendererMembers members{&SkeletonRenderer::m_DataAsset,      &SkeletonRenderer::m_InitialSkinName,
                                  &SkeletonRenderer::m_Images,         &SkeletonRenderer::m_Color,
                                  &SkeletonAnimation::m_AnimationName, &SkeletonAnimation::m_Loop,
                                  &SkeletonAnimation::m_TimeScale,     &SkeletonRenderer::m_SortingLayerName,
                                  &SkeletonRenderer::m_SortingOrder};
    // SkeletonFields takes the builder by non-const reference, so each one needs a named variable.
    auto animation = registry.Register<SkeletonAnimation>("SkeletonAnimation");
    SkeletonFields(animation, members);
    auto animator = registry.Register<SkeletonAnimator>("SkeletonAnimator");
    SkeletonFields(animator, members);
    auto graphic = registry.Register<SkeletonGraphic>("SkeletonGraphic");
    SkeletonFields(graphic, members);
    // Registered for SkeletonGraphic alone, so it stays out of the shared list.
    graphic.Field("unitsPerSkeletonUnit", &SkeletonGraphic::m_UnitsPerSkeletonUnit);
    registry.Register<SkeletonGraphicMesh>("SkeletonGraphicMesh");
}

}  // namespace engine
