// The host application around the client: methods called by name on its current activity (static or
// instance), with plain arguments, and calls back into the client by object name and method name.
//
// Thread: main thread only (calls and callbacks). Lifetime: the installed host is shared; Install
// keeps it alive until it is replaced. Host::Current() falls back to a DesktopHost with default
// answers when nothing was installed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A host call failed (the host raised an exception, or has no such method).
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a host call: nothing (a null reference), a string, an integer (32-bit), a boolean or
// a byte array.
class HostArg {
public:
    using Value = std::variant<std::monostate, std::string, std::int32_t, bool, std::vector<std::uint8_t>>;

    HostArg() = default;
    HostArg(std::nullptr_t) {}
    HostArg(std::string value) : m_Value(std::move(value)) {}
    HostArg(std::string_view value) : m_Value(std::string(value)) {}
    HostArg(const char* value) : m_Value(std::string(value)) {}
    HostArg(std::int32_t value) : m_Value(value) {}
    HostArg(bool value) : m_Value(value) {}
    HostArg(std::vector<std::uint8_t> value) : m_Value(std::move(value)) {}

    const Value& Get() const { return m_Value; }
    bool operator==(const HostArg&) const = default;

private:
    Value m_Value;
};

// What a host method returns: nothing, a string or a boolean.
using HostResult = std::variant<std::monostate, std::string, bool>;

// Receives the host's calls into the client: object name, method name, one string argument.
using HostReceiver =
    std::function<void(std::string_view object, std::string_view method, std::string_view arg)>;

class IHost {
public:
    virtual ~IHost() = default;
    // Calls a static method of the current activity's class. Throws HostError on failure.
    virtual HostResult CallStatic(std::string_view method, const std::vector<HostArg>& args) = 0;
    // Calls an instance method of the current activity. Throws HostError on failure.
    virtual HostResult Call(std::string_view method, const std::vector<HostArg>& args) = 0;
    // Sets where the host's callbacks go (replaces the previous receiver; empty to drop them).
    virtual void SetReceiver(HostReceiver receiver) = 0;
};

class Host {
public:
    Host() = delete;
    // The installed host (a default DesktopHost when none was installed).
    static IHost& Current();
    // Installs a host (nullptr restores the default one).
    static void Install(std::shared_ptr<IHost> host);
};

// Installs a host for the lifetime of a scope (tests), restoring the default one after.
class ScopedHost {
public:
    explicit ScopedHost(std::shared_ptr<IHost> host) { Host::Install(std::move(host)); }
    ~ScopedHost() { Host::Install(nullptr); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;
};

}  // namespace platform
