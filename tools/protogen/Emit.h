// Writes the C++ of a schema: one class per record and body (derived from SprotoTypeBase), the
// holder classes with their nested `request` / `response`, the protocol table, and a header that
// only declares the record and holder classes. The generated headers add no name outside the
// schema's namespace and the table class.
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
    std::string forwardHeader;  // <namespace>Fwd.h: the record and holder classes declared only
};

Output Emit(const Schema& schema, const Names& names);

}  // namespace protogen
