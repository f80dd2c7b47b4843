// A protocol table: message tag to entry, each entry with the factories of its request and response
// bodies. A message awaits a reply exactly when its entry has a response body.
//
// Generated tables (one per schema) derive from it and register their entries in their
// constructor; afterwards a table is immutable and may be read from any thread without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/sproto/SprotoTypeBase.h"

namespace platform::sproto {

// Creates a body and decodes it from bytes[offset...] (SprotoTypeBase::init). Throws CodecError.
using BodyFactory = std::shared_ptr<SprotoTypeBase> (*)(std::span<const std::uint8_t> bytes,
                                                        std::size_t offset);

struct ProtocolEntry {
    std::string_view name;           // the message name of the schema; static storage
    std::int64_t tag = 0;            // the message's tag on the wire (header field `type`)
    BodyFactory request = nullptr;   // none: the request travels as the header alone
    BodyFactory response = nullptr;  // none: nothing answers the message

    bool HasRequest() const { return request != nullptr; }
    bool HasResponse() const { return response != nullptr; }
};

class ProtocolTable {
public:
    virtual ~ProtocolTable() = default;

    // The entry of a tag or name, or nullptr.
    const ProtocolEntry* Find(std::int64_t tag) const;
    const ProtocolEntry* FindByName(std::string_view name) const;

    // Every entry, in registration order.
    std::span<const ProtocolEntry> Entries() const { return m_Entries; }
    std::size_t RequestBodyCount() const;
    std::size_t ResponseBodyCount() const;

protected:
    ProtocolTable() = default;
    // Adds an entry; a second entry with the same tag or name throws RpcError.
    void Register(const ProtocolEntry& entry);

private:
    std::vector<ProtocolEntry> m_Entries;
    std::vector<std::size_t> m_ByTag;  // indexes into m_Entries, by ascending tag
};

// The factory of body type T, for Register().
template <class T>
std::shared_ptr<SprotoTypeBase> MakeBody(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto body = std::make_shared<T>();
    body->init(bytes, offset);
    return body;
}

}  // namespace platform::sproto
