// Easing curves for tweens: the share of the way from the start value to the end value at a share
// t (0..1) of the time. Every curve gives 0 at t = 0 and 1 at t = 1; Back overshoots (goes past the
// end and settles, or dips below the start first), Elastic oscillates about the end, Bounce bounces
// on the end. Flash is a single flash: it progresses like Linear.
//
// The default easing of every tween made in this library is kDefaultEase (OutQuad: fast start,
// gentle arrival); screens that name no easing get it.
//
// Pure functions, any thread.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased share for t (clamped to 0..1).
float EaseValue(Ease ease, float t);

}  // namespace engine
