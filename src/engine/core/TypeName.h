// The readable name of a C++ type for log lines ("SprotoType::getuser::response" rather than the
// compiler's mangled name). Any thread.
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The demangled name of `type`; the mangled name when it cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);

}  // namespace engine
