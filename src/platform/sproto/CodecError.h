// The one error of the sproto layer: malformed input, an encoding that cannot be written, or a
// package the protocol table cannot place.
//
// Thread: a plain value type. The message names what was wrong ("string field 3: length 4096 runs
// past the end of the record"), never the bytes themselves, so it is safe to log.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::sproto {

class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string& what) : std::runtime_error("sproto: " + what) {}
};

// A well-formed package that does not fit the table: an unknown message type, a reply to a
// session nobody waits for, a request that names no entry. Caught with CodecError as well.
class RpcError : public CodecError {
public:
    explicit RpcError(const std::string& what) : CodecError(what) {}
};

// Neither an encoded message nor an unpacked package may reach this size (16 MiB).
inline constexpr std::size_t kMaxMessageBytes = 16u * 1024u * 1024u;

}  // namespace platform::sproto
