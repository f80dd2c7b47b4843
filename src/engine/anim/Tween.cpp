/*
 * Animates values over time and runs callbacks around them. Settings and progress live in a shared
 * TweenCore: the public handles write to it, and TweenRunner adds each frame's seconds to its
 * elapsed time and passes that to GotoTime. GotoTime takes an absolute time, not a step, so the
 * runner, Kill and a parent sequence can all drive a tween through the same call. ValueCore turns
 * the resulting share into a setter call, while SequenceCore hands its local time on to its
 * entries. A tween put into a sequence is flagged inSequence, which makes the runner drop it so
 * that it isn't advanced twice.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace detail {

// Exceptions from user callbacks end here and are logged with what as the label. Without this, one
// throwing callback would leave TweenRunner::Update early and the tweens after it would miss the
// frame. An empty function is ignored.
void RunCallback(const std::function<void()>& fn, const char* what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("tween {} threw: {}", what, e.what()));
    } catch (...) {
        Log::Error(fmt::format("tween {} threw: unknown exception", what));
    }
}

struct TweenCore {
    virtual ~TweenCore() = default;

    float delay = 0.0f;
    float duration = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::vector<Ref<Object>> links;
    std::int64_t createdFrame = 0;
    float elapsed = 0.0f;
    // Set on the first GotoTime past the delay, so Capture runs once per tween and later loops
    // reuse the same start value.
    bool started = false;
    bool inSequence = false;
    // killed means stopped from outside or by a lost link, finished means the end was reached.
    // Either one makes Active() false, and the runner then removes the tween at the end of its
    // update.
    bool killed = false;
    bool finished = false;

    bool Active() const { return !killed && !finished; }
    // With no links this is true, so an unlinked tween counts as alive. With several links, losing
    // one is enough to make it false.
    bool LinksAlive() const {
        return std::all_of(links.begin(), links.end(),
                           [](const Ref<Object>& r) { return static_cast<bool>(r); });
    }
    virtual float Length() const { return duration; }
    // The delay counts once, not per loop: delay 0.5, length 2 and 3 loops give 6.5. Endless
    // tweens give infinity, which callers must test with isfinite before adding it to a time.
    float FullDuration() const {
        return loops < 0 ? std::numeric_limits<float>::infinity()
                         : delay + Length() * static_cast<float>(loops);
    }
    virtual void Capture() {}
    virtual void Apply(float share) { (void)share; }
    // Brings the tween to its state at time t after its start; true once it has reached its end.
    virtual bool GotoTime(float t) {
        // During the delay nothing is captured, so changes made to the target in that time still
        // count towards the start value.
        if (t < delay)
            return false;
        if (!started) {
            started = true;
            Capture();
        }
        const float local = t - delay;
        const float length = Length();
        if (loops >= 0 && (length <= 0.0f || local >= length * static_cast<float>(loops))) {
            // A Yoyo tween with an even loop count ends where it began. With loops = 2, (2 - 1) %
            // 2 is 1, so the last state is share 0; with loops = 3 it is share 1.
            const bool reversed = loopType == LoopType::Yoyo && loops > 0 && (loops - 1) % 2 == 1;
            Apply(EaseValue(ease, reversed ? 0.0f : 1.0f));
            return true;
        }
        // Only endless tweens get here with no length. Holding the end value avoids the division
        // by zero below.
        if (length <= 0.0f) {
            Apply(1.0f);
            return false;
        }
        // Splits the time into a loop number and a position within that loop: length 2 and local 5
        // give index 2 and share 0.5.
        const float index = std::floor(local / length);
        float share = (local - index * length) / length;
        // Odd loops run backwards under Yoyo: length 2 and local 3.5 give index 1 and share 0.75,
        // which becomes 0.25. The flip comes before the easing, so the way back retraces the same
        // curve.
        if (loopType == LoopType::Yoyo && static_cast<long long>(index) % 2 == 1)
            share = 1.0f - share;
        Apply(EaseValue(ease, share));
        RunCallback(onUpdate, "update callback");
        return false;
    }
};

// Moves a T between two ends. T needs +, - and multiplication by a float, since Apply computes
// from + (to - from) * share; a share outside 0..1 from the easing would carry the value past an
// end.
template <class T>
struct ValueCore : TweenCore {
    std::function<T()> getter;
    std::function<void(T)> setter;
    T from{};
    T to{};
    bool hasFrom = false;

    void Capture() override {
        // A start given through From wins over the getter. With neither, from keeps its
        // value-initialized state.
        if (!hasFrom && getter)
            from = getter();
    }
    void Apply(float share) override {
        if (setter)
            setter(from + (to - from) * share);
    }
};

struct SequenceCore : TweenCore {
    struct Entry {
        float at = 0.0f;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool done = false;
    };
    std::vector<Entry> entries;
    float length = 0.0f;
    // Start time of the tween inserted last, which Join reuses. Callbacks and intervals leave it
    // unchanged.
    float lastStart = 0.0f;
    // Number of loops already closed. GotoTime compares it with the loop the current time falls in
    // to see how many it must finish first.
    long long loop = 0;

    float Length() const override { return length; }

    // Brings one entry to localTime, measured from the start of the sequence's loop. toEnd forces
    // it to its end even if its start was not reached yet: with length 2, an entry at 1.8 still
    // plays when a frame jumps from 1.7 to 2.1.
    void Run(Entry& e, float localTime, bool toEnd) {
        if (e.done)
            return;
        const float et = localTime - e.at;
        if (et < 0.0f && !toEnd)
            return;
        if (e.callback) {
            e.done = true;
            RunCallback(e.callback, "sequence callback");
            return;
        }
        TweenCore& t = *e.tween;
        // A killed tween or one with a lost link only drops out itself; the rest of the sequence
        // plays on.
        if (!t.Active() || !t.LinksAlive()) {
            e.done = true;
            return;
        }
        const float end = t.FullDuration();
        // Completion is recorded in e.done, not in t.finished, because an inactive tween would be
        // skipped when the sequence loops and plays its entries again.
        if (t.GotoTime(toEnd ? end : std::min(et, end))) {
            e.done = true;
            if (t.LinksAlive())
                RunCallback(t.onComplete, "complete callback");
        }
    }

    bool GotoTime(float t) override {
        if (t < delay)
            return false;
        started = true;
        const float local = t - delay;
        const bool infinite = loops < 0;
        const float total =
            infinite ? std::numeric_limits<float>::infinity() : length * static_cast<float>(loops);
        // The closing pass takes the entries that aren't done to their end. It also runs a
        // callback placed exactly at the sequence's length, which the in-loop time stays below.
        if (length <= 0.0f || (!infinite && local >= total)) {
            for (Entry& e : entries)
                Run(e, length, true);
            return true;
        }
        // With length 2 and local 5, index is 2. If loop is still 0, loops 0 and 1 are closed
        // first and the current one then plays at 1, so a long frame doesn't swallow the callbacks
        // of the loops it passes.
        const long long index = static_cast<long long>(std::floor(local / length));
        while (loop < index) {  // finish the loop that ended, then start the next one afresh
            for (Entry& e : entries)
                Run(e, length, true);
            for (Entry& e : entries)
                e.done = false;
            ++loop;
        }
        const float inLoop = local - static_cast<float>(index) * length;
        for (Entry& e : entries)
            Run(e, inLoop, false);
        return false;
    }
};

// The tweens of one engine; ticked in the frame phase Tasks.
class TweenRunner {
public:
    // Only a weak reference is kept here; the phase hook's captured copy owns the runner, so it
    // goes when the engine drops its hooks. A different current engine gets a runner of its own.
    static TweenRunner& Get() {
        static std::weak_ptr<TweenRunner> s_Runner;
        static Engine* s_Engine = nullptr;
        Engine& engine = Engine::Get();
        if (auto existing = s_Runner.lock(); existing && s_Engine == &engine)
            return *existing;
        auto runner = std::make_shared<TweenRunner>();
        engine.AddPhaseHook(FramePhase::Tasks, [runner](float seconds) { runner->Update(seconds); });
        s_Runner = runner;
        s_Engine = &engine;
        return *runner;
    }

    void Add(std::shared_ptr<TweenCore> core) {
        core->createdFrame = Time::FrameCount();
        m_Tweens.push_back(std::move(core));
    }

    std::size_t Count() const {
        return static_cast<std::size_t>(std::count_if(
            m_Tweens.begin(), m_Tweens.end(), [](const auto& t) { return t->Active() && !t->inSequence; }));
    }

    int KillLinked(const Object* object) {
        int n = 0;
        for (const auto& t : m_Tweens)
            if (t->Active() && std::any_of(t->links.begin(), t->links.end(),
                                           [object](const Ref<Object>& r) { return r.Get() == object; })) {
                t->killed = true;
                ++n;
            }
        return n;
    }

    void Update(float seconds) {
        const std::int64_t frame = Time::FrameCount();
        // Callbacks may create tweens, and the push_back in Add could reallocate m_Tweens during
        // the loop. Iterating over a copy avoids that, and the new tweens wait for a later update.
        const std::vector<std::shared_ptr<TweenCore>> snapshot = m_Tweens;
        for (const auto& t : snapshot) {
            if (!t->Active() || t->inSequence || t->createdFrame >= frame)
                continue;
            if (!t->LinksAlive()) {
                t->killed = true;  // its object is gone: stop quietly
                continue;
            }
            t->elapsed += seconds;
            if (t->GotoTime(t->elapsed)) {
                // Set before the callback, so inside onComplete the tween already reads as
                // inactive and a Kill on it returns at once.
                t->finished = true;
                if (t->LinksAlive())
                    RunCallback(t->onComplete, "complete callback");
            }
        }
        // Tweens taken over by a sequence leave the list here as well; the sequence's entry holds
        // them from then on.
        std::erase_if(m_Tweens, [](const auto& t) { return !t->Active() || t->inSequence; });
    }

private:
    std::vector<std::shared_ptr<TweenCore>> m_Tweens;
};

struct TweenAccess {
    template <class H>
    static H Wrap(std::shared_ptr<TweenCore> core) {
        return H(std::move(core));
    }
};

// Common path of the value factories: fills a core, registers it with the runner and returns a
// handle to the same core. A negative duration becomes 0, and a null link leaves the tween
// unlinked.
template <class T>
ValueTween<T> MakeValue(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                        const Object* link) {
    auto core = std::make_shared<ValueCore<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->to = end;
    core->duration = std::max(0.0f, duration);
    if (link)
        core->links.emplace_back(const_cast<Object*>(link));
    TweenRunner::Get().Add(core);
    return TweenAccess::Wrap<ValueTween<T>>(core);
}

}  // namespace detail

// ---- Tween ------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (m_Core)
        m_Core->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (m_Core)
        m_Core->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (m_Core) {
        // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween plays
        // at least once.
        m_Core->loops = loops < 0 ? -1 : std::max(loops, 1);
        m_Core->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (m_Core)
        m_Core->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (m_Core)
        m_Core->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(const Object* object) {
    if (m_Core && object)
        m_Core->links.emplace_back(const_cast<Object*>(object));
    return *this;
}

void Tween::Kill(bool complete) {
    if (!m_Core || !m_Core->Active())
        return;
    if (complete && m_Core->LinksAlive()) {
        const float end = m_Core->FullDuration();
        m_Core->GotoTime(std::isfinite(end) ? end : m_Core->delay + m_Core->Length());
        // Marked finished before the callback, so a Kill from inside onComplete returns early
        // instead of completing a second time.
        m_Core->finished = true;
        detail::RunCallback(m_Core->onComplete, "complete callback");
    }
    m_Core->killed = true;
}

bool Tween::IsActive() const {
    return m_Core && m_Core->Active();
}

float Tween::Duration() const {
    return m_Core ? m_Core->Length() : 0.0f;
}

template <class T>
ValueTween<T>& ValueTween<T>::From(T value) {
    if (auto* core = dynamic_cast<detail::ValueCore<T>*>(m_Core.get())) {
        core->from = value;
        core->hasFrom = true;
    }
    return *this;
}

// From is defined in this source file, so the value types callers may use have to be instantiated
// here. A further type needs its own line.
template class ValueTween<float>;
template class ValueTween<Vector2>;
template class ValueTween<Vector3>;

// ---- Sequence ---------------------------------------------------------------------------------

namespace {
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    return dynamic_cast<detail::SequenceCore*>(core.get());
}
}  // namespace

Sequence& Sequence::Insert(float at, const Tween& tween) {
    detail::SequenceCore* s = AsSequence(m_Core);
    // Refuses an empty handle, the sequence itself and a tween that already belongs to a sequence,
    // since two parents would both drive the same core.
    if (!s || !tween.m_Core || tween.m_Core == m_Core || tween.m_Core->inSequence)
        return *this;
    at = std::max(0.0f, at);
    tween.m_Core->inSequence = true;
    s->entries.push_back({at, tween.m_Core, nullptr, false});
    s->lastStart = at;
    // The length is taken now, so a delay or loop count set on the tween afterwards doesn't
    // stretch the sequence. At 0.5, a tween with delay 0.2, duration 1 and 2 loops ends at 2.7. An
    // endless tween adds nothing.
    const float end = tween.m_Core->FullDuration();
    if (std::isfinite(end))
        s->length = std::max(s->length, at + end);
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    detail::SequenceCore* s = AsSequence(m_Core);
    return s ? Insert(s->length, tween) : *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    detail::SequenceCore* s = AsSequence(m_Core);
    return s ? Insert(s->lastStart, tween) : *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (detail::SequenceCore* s = AsSequence(m_Core))
        s->length += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (detail::SequenceCore* s = AsSequence(m_Core)) {
        s->entries.push_back({std::max(0.0f, at), nullptr, std::move(callback), false});
        s->length = std::max(s->length, at);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    detail::SequenceCore* s = AsSequence(m_Core);
    return s ? InsertCallback(s->length, std::move(callback)) : *this;
}

// ---- factories --------------------------------------------------------------------------------

ValueTween<float> Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                             float duration) {
    // No link is passed, so whatever the getter and setter capture must outlive the tween unless
    // the caller adds SetLink.
    return detail::MakeValue<float>(std::move(getter), std::move(setter), end, duration, nullptr);
}

ValueTween<Vector2> Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                               Vector2 end, float duration) {
    return detail::MakeValue<Vector2>(std::move(getter), std::move(setter), end, duration, nullptr);
}

ValueTween<Vector3> Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                               Vector3 end, float duration) {
    return detail::MakeValue<Vector3>(std::move(getter), std::move(setter), end, duration, nullptr);
}

ValueTween<Vector2> Tweens::AnchorPos(RectTransform& target, Vector2 end, float duration) {
    // The lambdas hold a plain pointer. Passing t as the link as well is what protects it: the
    // runner checks the links before each GotoTime and stops the tween once the target is gone.
    RectTransform* t = &target;
    return detail::MakeValue<Vector2>([t] { return t->AnchoredPosition(); },
                                      [t](Vector2 v) { t->SetAnchoredPosition(v); }, end, duration, t);
}

ValueTween<Vector3> Tweens::LocalMove(Transform& target, Vector3 end, float duration) {
    Transform* t = &target;
    return detail::MakeValue<Vector3>([t] { return t->LocalPosition(); },
                                      [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration, t);
}

ValueTween<Vector3> Tweens::Scale(Transform& target, Vector3 end, float duration) {
    Transform* t = &target;
    return detail::MakeValue<Vector3>([t] { return t->LocalScale(); },
                                      [t](Vector3 v) { t->SetLocalScale(v); }, end, duration, t);
}

ValueTween<float> Tweens::Fade(Graphic& target, float endAlpha, float duration) {
    Graphic* g = &target;
    return detail::MakeValue<float>([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
                                    duration, g);
}

Sequence Tweens::MakeSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    detail::TweenRunner::Get().Add(core);
    return detail::TweenAccess::Wrap<Sequence>(core);
}

int Tweens::KillLinked(const Object* object) {
    return detail::TweenRunner::Get().KillLinked(object);
}

std::size_t Tweens::ActiveCount() {
    return detail::TweenRunner::Get().Count();
}

}  // namespace engine
