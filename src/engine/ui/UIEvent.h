// UIEvent: the listener list of a widget event (a button's click, a toggle's value change, ...).
//
// Two kinds of listeners, run in this order on Invoke:
//   - persistent calls (PersistentCall, ComponentRegistry.h): the handlers a template binds by
//     method name. They are data, so a copy of the widget (Instantiate) keeps them, pointed at the
//     clone's objects; the event's value reaches a method that takes a string as text ("True" /
//     "False" for bool, decimal for numbers, the text itself for strings);
//   - run-time listeners added with AddListener, in the order added. RemoveAllListeners removes
//     these only, and a copy of the widget does not carry them.
// Invoke runs a snapshot: listeners added or removed during a call take effect from the next call.
// A listener that throws is logged and the next one runs.
//
// Main thread only. Listeners must not outlive what they capture: bind screen callbacks through
// engine::WeakCallback (WeakCallback.h) when the event may fire after the screen is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"

namespace engine {

namespace detail {
void LogListenerFailure(const char* what);
std::string PersistentArgument(bool value);
std::string PersistentArgument(int value);
std::string PersistentArgument(float value);
std::string PersistentArgument(const std::string& value);
std::string PersistentArgument(const Vector2& value);
}  // namespace detail

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    UIEvent() = default;
    // Copies keep the persistent calls only (see above).
    UIEvent(const UIEvent& other) : m_Persistent(other.m_Persistent) {}
    UIEvent& operator=(const UIEvent& other) {
        m_Persistent = other.m_Persistent;
        m_Listeners.clear();
        return *this;
    }

    // Adds a run-time listener; returns its id (never 0) for RemoveListener.
    ListenerId AddListener(Listener listener) {
        if (!listener)
            return 0;
        m_Listeners.push_back({m_NextId, std::move(listener)});
        return m_NextId++;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(m_Listeners, [id](const Entry& e) { return e.id == id; });
    }
    // Removes every run-time listener (persistent calls stay).
    void RemoveAllListeners() { m_Listeners.clear(); }

    void AddPersistentCall(PersistentCall call) { m_Persistent.push_back(std::move(call)); }
    const std::vector<PersistentCall>& PersistentCalls() const { return m_Persistent; }
    // Points persistent calls into a clone's hierarchy (for Component::RemapReferences).
    void Remap(const CloneMap& map) {
        for (PersistentCall& call : m_Persistent)
            call.Remap(map);
    }

    std::size_t ListenerCount() const { return m_Listeners.size() + m_Persistent.size(); }

    void Invoke(Args... args) const {
        const std::vector<PersistentCall> persistent = m_Persistent;
        const std::vector<Entry> listeners = m_Listeners;
        for (const PersistentCall& call : persistent) {
            Guarded([&] {
                if constexpr (sizeof...(Args) == 1) {
                    call.Invoke(detail::PersistentArgument(args...));
                } else {
                    call.Invoke();
                }
            });
        }
        for (const Entry& e : listeners)
            Guarded([&] { e.fn(args...); });
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    template <class Fn>
    static void Guarded(Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            detail::LogListenerFailure(e.what());
        } catch (...) {
            detail::LogListenerFailure("unknown exception");
        }
    }

    std::vector<PersistentCall> m_Persistent;
    std::vector<Entry> m_Listeners;
    ListenerId m_NextId = 1;
};

}  // namespace engine
