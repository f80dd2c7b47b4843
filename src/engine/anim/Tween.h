// Tweens: values that move from a start to an end over a time, with an easing, run by the engine.
//
//     Tweens::Scale(panel->GetTransform(), {1, 1, 1}, 0.3f).From({0.7f, 0.7f, 1}).SetEase(Ease::OutBack);
//     Tweens::AnchorPos(*rect, {0, 160}, 1.5f).OnComplete(WeakCallback(this, &Tips::Hide));
//     Sequence s = Tweens::MakeSequence();
//     s.Append(Tweens::Fade(*image, 0.0f, 1.0f)).AppendCallback([] { ... }).SetLoops(-1);
//
// Timing: a tween starts in the first tween update after the frame in which it was made (updates
// run in the frame phase Tasks, after the routines, with the frame's delta), so settings made right
// after creation apply and a value set in the same frame is what it starts from. At its start, after
// its delay, it reads its start value from the target (unless From gave one) and from then on sets
// the target every update; at delay + duration (times the loops) it sets the exact end value, then
// runs OnComplete once. Loops: Restart starts each loop from the start value again, Yoyo goes back
// and forth; -1 loops forever (never completes). The default easing is kDefaultEase (Easing.h).
//
// Lifetime: tweens are owned by the engine's tween runner, not by their handles; a Tween handle is a
// weak, copyable reference (an empty or finished one ignores every call). A tween made on a target
// (a Transform, RectTransform or Graphic) is linked to it; SetLink links a tween to any object.
// When a linked object is destroyed the tween stops quietly: it sets nothing more and calls none of
// its callbacks. Kill stops a tween (running OnComplete first only with complete = true, after
// setting the end value). Tweens go with their engine.
//
// Sequences play appended tweens one after another (Join: together with the previous one;
// Insert: at a given time), with intervals and callbacks in between; a tween in a sequence is run by
// the sequence only. Sequences loop with Restart.
//
// Main thread only. Units: seconds; positions in the target's local units (canvas pixels for UI).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class RectTransform;
class Graphic;

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore;
struct TweenAccess;
}  // namespace detail

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Seconds to wait (after the start) before moving.
    Tween& SetDelay(float seconds);
    // Plays loops times (-1: forever).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> callback);
    // Runs after every update that moved the target.
    Tween& OnUpdate(std::function<void()> callback);
    // Stops quietly once object is destroyed.
    Tween& SetLink(const Object* object);

    // Stops the tween; with complete, sets the end value and runs OnComplete first.
    void Kill(bool complete = false);
    // Made and neither finished nor killed.
    bool IsActive() const;
    // The time of one loop, without the delay.
    float Duration() const;

protected:
    friend class Sequence;
    friend class Tweens;
    friend struct detail::TweenAccess;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : m_Core(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> m_Core;
};

// A tween of a value of type T, whose start can be given.
template <class T>
class ValueTween : public Tween {
public:
    ValueTween() = default;
    // Starts from value (set on the target at the start) instead of the target's value then.
    ValueTween& From(T value);
    ValueTween& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    ValueTween& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    ValueTween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    ValueTween& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    ValueTween& OnUpdate(std::function<void()> callback) {
        Tween::OnUpdate(std::move(callback));
        return *this;
    }
    ValueTween& SetLink(const Object* object) {
        Tween::SetLink(object);
        return *this;
    }

private:
    friend class Tweens;
    friend struct detail::TweenAccess;
    using Tween::Tween;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    // Adds tween after everything so far (the sequence takes it over from the runner).
    Sequence& Append(const Tween& tween);
    // Adds tween at the start of the previously appended one.
    Sequence& Join(const Tween& tween);
    // Adds tween at a time from the sequence's start.
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);
    Sequence& SetLoops(int loops) {
        Tween::SetLoops(loops, LoopType::Restart);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Sequence& SetLink(const Object* object) {
        Tween::SetLink(object);
        return *this;
    }

private:
    friend class Tweens;
    friend struct detail::TweenAccess;
    using Tween::Tween;
};

class Tweens {
public:
    // A value through getter and setter (unlinked unless SetLink is called).
    static ValueTween<float> To(std::function<float()> getter, std::function<void(float)> setter, float end,
                                float duration);
    static ValueTween<Vector2> To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                                  Vector2 end, float duration);
    static ValueTween<Vector3> To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                  Vector3 end, float duration);
    // A RectTransform's anchored position (x, y; z stays).
    static ValueTween<Vector2> AnchorPos(RectTransform& target, Vector2 end, float duration);
    // A transform's local position and local scale.
    static ValueTween<Vector3> LocalMove(Transform& target, Vector3 end, float duration);
    static ValueTween<Vector3> Scale(Transform& target, Vector3 end, float duration);
    // A graphic's colour alpha (0..1).
    static ValueTween<float> Fade(Graphic& target, float endAlpha, float duration);
    static Sequence MakeSequence();

    // Kills every tween linked to object (quietly); returns how many.
    static int KillLinked(const Object* object);
    // Tweens the runner of the current engine holds (sequences count once).
    static std::size_t ActiveCount();
};

}  // namespace engine
