// The process-wide event bus: listeners by event name, raised by name with zero, one or two payload
// values.
//
// Every name holds listeners of one signature (the payload types). The first add to a name fixes it
// while the list is non-empty; once the last listener is removed, any signature may be added again.
// Lists are copy-on-write: a raise calls the listeners stored when it began, so adds and removes made
// during a raise (also by its own listeners) take effect from the next raise.
//
// Two ways to name an event:
//  - the typed constants of NormalEvent / FightEvent (`EventName<Args...>`): a listener or a payload of
//    the wrong types does not compile;
//  - a plain string: the runtime rules hold (a raise with arguments skips listeners of another
//    signature silently; a raise without arguments throws on a listener that takes arguments).
//
// Listener identity: a listener is its target object plus its method (EventListener(this,
// &Screen::OnEvent)), a free function, or a target plus a caller-chosen token (for lambdas). Removing
// takes away the last occurrence with the same identity and signature.
//
// Thread: main thread only, no lock. Lifetime: the table lives for the process and is never cleared;
// entries stay (possibly empty) after their last listener is removed. The bus does not own targets: a
// target must stay alive while it is registered. A target removed during a raise may still be called
// by that raise, so destroy targets only after the raise (the engine defers destroys to the frame end).
//
// Errors: EventsDispatcherError (admission or removal with another signature than the stored one, a
// no-argument raise reaching a listener with arguments). A listener that throws is caught, logged as
// "the event call back invoke is error : event name=<name> <what>", and the next listener runs.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// Thrown by the bus on a signature mismatch; what() is the message the caller sees.
class EventsDispatcherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A typed event name: the value that travels plus the payload types its listeners take.
template <class... Args>
struct EventName {
    constexpr explicit EventName(std::string_view value) : Value(value) {}
    std::string_view Value;
};

namespace events_detail {

// Compares the method part of a listener identity.
class MethodKeyBase {
public:
    virtual ~MethodKeyBase() = default;
    virtual bool Equals(const MethodKeyBase& other) const = 0;
};

template <class M>
class MethodKey final : public MethodKeyBase {
public:
    explicit MethodKey(M method) : m_Method(method) {}
    bool Equals(const MethodKeyBase& other) const override {
        auto* same = dynamic_cast<const MethodKey<M>*>(&other);
        return same != nullptr && same->m_Method == m_Method;
    }

private:
    M m_Method;
};

// Target object plus method (or token): what makes two listeners the same listener.
struct ListenerIdentity {
    const void* Target = nullptr;
    std::shared_ptr<const MethodKeyBase> Method;
    bool operator==(const ListenerIdentity& other) const {
        return Target == other.Target && Method && other.Method && Method->Equals(*other.Method);
    }
};

// Name of one payload type in signature texts: "object", "Int32", ..., or EventArgTypeName(const T*)
// found by argument-dependent lookup (enumerations of the game declare one next to the type).
template <class T>
std::string ArgName() {
    if constexpr (std::is_same_v<T, std::any>) {
        return "object";
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return "Int32";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "Int64";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "Boolean";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "String";
    } else if constexpr (requires { EventArgTypeName(static_cast<const T*>(nullptr)); }) {
        return EventArgTypeName(static_cast<const T*>(nullptr));
    } else {
        return typeid(T).name();
    }
}

// "Action", "Action<Int64>", "Action<Int64, Int32>", ...
template <class... Args>
std::string SignatureName() {
    std::string text = "Action";
    if constexpr (sizeof...(Args) > 0) {
        std::vector<std::string> names{ArgName<Args>()...};
        text += '<';
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += (i > 0 ? ", " : "") + names[i];
        }
        text += '>';
    }
    return text;
}

template <class... Args>
std::type_index SignatureOf() {
    return std::type_index(typeid(void (*)(Args...)));
}

// The fixed-width type of an integer payload (long long, long, int, ... to std::int64_t,
// std::int32_t, ... of the same width and signedness); every other type stays as it is. Listeners
// take the fixed-width types, so a payload written as a plain integer type still reaches them.
template <class T>
struct FixedWidth {
    using type = T;
};
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
         !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
         !std::is_same_v<T, char32_t>) struct FixedWidth<T> {
    template <std::size_t Bytes, bool Signed>
    static auto Pick() {
        if constexpr (Bytes == 1)
            return std::conditional_t<Signed, std::int8_t, std::uint8_t>{};
        else if constexpr (Bytes == 2)
            return std::conditional_t<Signed, std::int16_t, std::uint16_t>{};
        else if constexpr (Bytes == 4)
            return std::conditional_t<Signed, std::int32_t, std::uint32_t>{};
        else
            return std::conditional_t<Signed, std::int64_t, std::uint64_t>{};
    }
    using type = decltype(Pick<sizeof(T), std::is_signed_v<T>>());
};
template <class T>
using FixedWidthOf = typename FixedWidth<std::decay_t<T>>::type;

}  // namespace events_detail

// One listener of signature (Args...): a callable plus its identity. Cheap to copy.
template <class... Args>
class EventListener {
public:
    using Function = std::function<void(const Args&...)>;

    // An object's method (also one of a base class); identity is (target, method). The target is not
    // owned.
    template <class T, class C, class... M>
    requires(std::is_base_of_v<C, T> && sizeof...(M) == sizeof...(Args) &&
             (std::is_same_v<std::remove_cvref_t<M>, Args> && ...))
        EventListener(T* target, void (C::*method)(M...))
        : m_Identity{static_cast<C*>(target),
                     std::make_shared<events_detail::MethodKey<void (C::*)(M...)>>(method)},
          m_Function([object = static_cast<C*>(target), method](const Args&... args) {
              (object->*method)(args...);
          }) {}

    // A free or static function; identity is the function.
    template <class... M>
    requires(sizeof...(M) == sizeof...(Args) && (std::is_same_v<std::remove_cvref_t<M>, Args> &&
                                                 ...)) explicit EventListener(void (*function)(M...))
        : m_Identity{nullptr, std::make_shared<events_detail::MethodKey<void (*)(M...)>>(function)},
          m_Function([function](const Args&... args) { function(args...); }) {}

    // Any callable; identity is (target, token), both chosen by the caller.
    EventListener(const void* target, std::uint64_t token, Function function)
        : m_Identity{target, std::make_shared<events_detail::MethodKey<std::uint64_t>>(token)},
          m_Function(std::move(function)) {}

    void operator()(const Args&... args) const { m_Function(args...); }
    const events_detail::ListenerIdentity& Identity() const { return m_Identity; }

private:
    events_detail::ListenerIdentity m_Identity;
    Function m_Function;
};

template <class T, class C, class... M>
EventListener(T*, void (C::*)(M...)) -> EventListener<std::remove_cvref_t<M>...>;
template <class... M>
EventListener(void (*)(M...)) -> EventListener<std::remove_cvref_t<M>...>;

namespace events_detail {

// A stored listener with its signature tag.
class SlotBase {
public:
    SlotBase(std::type_index signature, std::string (*signatureName)(), ListenerIdentity identity)
        : Signature(signature), SignatureName(signatureName), Identity(std::move(identity)) {}
    virtual ~SlotBase() = default;
    std::type_index Signature;
    std::string (*SignatureName)();
    ListenerIdentity Identity;
};

template <class... Args>
class Slot final : public SlotBase {
public:
    explicit Slot(EventListener<Args...> listener)
        : SlotBase(SignatureOf<Args...>(), &events_detail::SignatureName<Args...>, listener.Identity()),
          Listener(std::move(listener)) {}
    EventListener<Args...> Listener;
};

using SlotList = std::vector<std::shared_ptr<const SlotBase>>;
using SlotListPtr = std::shared_ptr<const SlotList>;

}  // namespace events_detail

class EventsDispatcher {
public:
    EventsDispatcher() = delete;

    // Admission check, then appends the listener to the name's list.
    template <class... Args>
    static void AddEventListener(std::string_view name, EventListener<Args...> listener) {
        AddEventUtil(name, listener);
        Append(name, std::make_shared<events_detail::Slot<Args...>>(std::move(listener)));
    }
    template <class... Args>
    static void AddEventListener(const EventName<Args...>& name,
                                 std::type_identity_t<EventListener<Args...>> listener) {
        AddEventListener<Args...>(name.Value, std::move(listener));
    }

    // Creates the name's entry (empty) when missing; throws EventsDispatcherError "Try to add not
    // correct event {name}. Current type is {stored}, adding type is {new}." when the entry's list is
    // non-empty and of another signature.
    template <class... Args>
    static void AddEventUtil(std::string_view name, const EventListener<Args...>&) {
        Admit(name, events_detail::SignatureOf<Args...>(), &events_detail::SignatureName<Args...>);
    }

    // Removes the last occurrence of the listener; nothing when the name or the listener is absent.
    // Throws EventsDispatcherError when the name's non-empty list has another signature.
    template <class... Args>
    static void RemoveEventListener(std::string_view name, const EventListener<Args...>& listener) {
        Remove(name, events_detail::SignatureOf<Args...>(), &events_detail::SignatureName<Args...>,
               listener.Identity());
    }
    template <class... Args>
    static void RemoveEventListener(const EventName<Args...>& name,
                                    const std::type_identity_t<EventListener<Args...>>& listener) {
        RemoveEventListener<Args...>(name.Value, listener);
    }

    // Raises without payload. Throws EventsDispatcherError "the event call back is null : event
    // name=<name>" when it reaches a listener that takes arguments (the ones after it are not called).
    static void TriggerEvent(std::string_view name) { Raise(name); }
    // Raises with one or two payload values; listeners of another signature are skipped silently.
    // An integer payload counts as the fixed-width type of its width (a long long or long payload
    // reaches std::int64_t listeners, an int payload std::int32_t ones).
    template <class A>
    static void TriggerEvent(std::string_view name, A a) {
        using FA = events_detail::FixedWidthOf<A>;
        Raise<FA>(name, static_cast<FA>(a));
    }
    template <class A, class B>
    static void TriggerEvent(std::string_view name, A a, B b) {
        using FA = events_detail::FixedWidthOf<A>;
        using FB = events_detail::FixedWidthOf<B>;
        Raise<FA, FB>(name, static_cast<FA>(a), static_cast<FB>(b));
    }
    template <class... Args>
    static void TriggerEvent(const EventName<Args...>& name, std::type_identity_t<Args>... args) {
        Raise<Args...>(name.Value, args...);
    }

    // Number of listeners now stored under the name (0 when there is no entry). For tests.
    static std::size_t ListenerCount(std::string_view name);

private:
    using SignatureNameFn = std::string (*)();

    static void Admit(std::string_view name, std::type_index signature, SignatureNameFn signatureName);
    static void Append(std::string_view name, std::shared_ptr<const events_detail::SlotBase> slot);
    static void Remove(std::string_view name, std::type_index signature, SignatureNameFn signatureName,
                       const events_detail::ListenerIdentity& identity);
    // The list stored under the name now (null when there is no entry or it is empty).
    static events_detail::SlotListPtr Snapshot(std::string_view name);
    [[noreturn]] static void FailNoArgument(std::string_view name);
    static void LogListenerFailure(std::string_view name, std::string_view what);

    template <class... Args>
    static void Raise(std::string_view name, const Args&... args) {
        const events_detail::SlotListPtr list = Snapshot(name);
        if (!list) {
            return;
        }
        const std::type_index signature = events_detail::SignatureOf<Args...>();
        for (const auto& slot : *list) {
            if (slot->Signature != signature) {
                if constexpr (sizeof...(Args) == 0) {
                    FailNoArgument(name);
                } else {
                    continue;
                }
            }
            const auto& typed = static_cast<const events_detail::Slot<Args...>&>(*slot);
            try {
                typed.Listener(args...);
            } catch (const std::exception& failure) {
                LogListenerFailure(name, failure.what());
            } catch (...) {
                LogListenerFailure(name, "unknown exception");
            }
        }
    }
};
