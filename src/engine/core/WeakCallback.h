// Weak callbacks: a callback bound to a component (or GameObject) that does nothing once its owner
// has been destroyed, for every asynchronous arrival (loader callbacks, request replies, timers,
// pushes, tweens) that touches a screen.
//
//     LoadManager::LoadResourceAutoRelease(path, engine::WeakCallback(this, &MyScreen::OnIcon));
//     request(engine::WeakCallback(this, [](MyScreen* self, const Reply& r) { self->Show(r); }));
//     timers.Add(1.0f, engine::WeakCallback(this, [this] { Refresh(); }));
//
// The result is a callable that accepts whatever arguments the caller passes and returns nothing.
// fn is a member function of Owner, a callable taking (Owner*, args...), or a callable taking the
// args alone. When called, it looks the owner up through an engine::Ref: a destroyed owner (or no
// engine) makes the call do nothing. It holds no strong reference to the owner; what fn captures is
// kept alive by the callable itself.
//
// Main thread only: call the result only where a Ref may be read (the main thread, with the engine
// that made the owner still current).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <class Owner, class Fn>
auto WeakCallback(Owner* owner, Fn fn) {
    return [ref = Ref<Owner>(owner), fn = std::move(fn)](auto&&... args) mutable -> void {
        Owner* alive = ref.Get();
        if (!alive)
            return;
        if constexpr (std::is_invocable_v<Fn&, Owner*, decltype(args)...>) {
            std::invoke(fn, alive, std::forward<decltype(args)>(args)...);
        } else {
            std::invoke(fn, std::forward<decltype(args)>(args)...);
        }
    };
}

// The same for an owner already held as a Ref.
template <class Owner, class Fn>
auto WeakCallback(const Ref<Owner>& owner, Fn fn) {
    return WeakCallback(owner.Get(), std::move(fn));
}

}  // namespace engine
