// Writes the C++ of a schema: one class per record and body (derived from SprotoTypeBase), the
// holder classes with their nested `request` / `response`, and the protocol table.
#pragma once

#include <string>

#include "Schema.h"

namespace protogen {

struct Names {
    std::string ns;             // namespace of the message types ("SprotoType")
    std::string table;          // class of the protocol table ("Protocol")
    std::string includePrefix;  // include path of the generated headers ("net/protocol/")
    std::string origin;         // schema file name, for the banner
};

struct Output {
    std::string typesHeader, typesSource, tableHeader, tableSource;
};

Output Emit(const Schema& schema, const Names& names);

}  // namespace protogen
