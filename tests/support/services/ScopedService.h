// Installs a service implementation for the lifetime of a test (or a fixture) and puts back the one
// it replaced afterwards. Main thread.
#pragma once

#include "foundation/ServiceSlot.h"

template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& service) : m_Previous(ServiceSlot<Interface>::Install(&service)) {}
    ~ScopedService() { ServiceSlot<Interface>::Install(m_Previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* m_Previous;
};
