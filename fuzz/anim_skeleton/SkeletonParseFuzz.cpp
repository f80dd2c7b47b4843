// Skeleton data and animator graphs (from bundles) parsed, then every clip applied to a skeleton and
// played in a track.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so logging is turned off on the first input
    // only.
    static const bool once = [] {
        engine::Log::SetConsoleOutput(false);
        return true;
    }();
    (void)once;
    // A view of exactly size bytes; the input has no terminating zero to rely on.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto skeletonData = engine::ParseSkeletonData(text, &error)) {
        engine::Skeleton skeleton(skeletonData);
        engine::AnimationState state(skeletonData);
        for (const auto& skin : skeletonData->skins)
            skeleton.SetSkin(skin->Name());
        for (const auto& clip : skeletonData->animations) {
            // The start, a fixed time, the exact end and a time well past it: a clip of 2 seconds
            // is also applied at 7.
            for (float t : {0.0f, 0.25f, clip.duration, clip.duration * 3.5f})
                engine::ApplyClip(clip, skeleton, t, true);
            // Track 0 is used for each clip, so from the second one on, a clip replaces another
            // that has already played.
            state.SetAnimation(0, clip.name, false, &skeleton);
            state.Update(0.5f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    // Runs whether or not the skeleton parsed. With exceptions off, bad JSON comes back as a
    // discarded value.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded())
        (void)engine::ParseAnimatorController(document, &error);
    return 0;
}
