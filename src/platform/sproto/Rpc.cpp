/*
 * Turns messages into packed packages and back. Outgoing, the header and body are encoded back to
 * back into a per-thread scratch buffer, then packed into a new vector. Incoming, the package is
 * unpacked into that scratch, the header yields the body's offset, and the factory of the matching
 * entry decodes from there. RpcClient links the two directions: Request records which entry a
 * session waits for, and Dispatch takes that record out when the reply arrives.
 */
#include "platform/sproto/Rpc.h"

#include <string>

#include "platform/sproto/Pack.h"

namespace platform::sproto {
namespace {

constexpr std::int64_t kTypeTag = 0;
constexpr std::int64_t kSessionTag = 1;
// Enough for a reply too: its lone session field has tag 1, so it takes a skip slot for tag 0 and
// its own slot.
constexpr std::uint32_t kHeaderSlots = 2;

const ProtocolEntry& EntryOf(const ProtocolTable& table, std::int64_t tag) {
    const ProtocolEntry* entry = table.Find(tag);
    if (entry == nullptr) {
        throw RpcError("no message with type " + std::to_string(tag));
    }
    return *entry;
}

// The plain bytes of the package being encoded or decoded on this thread: reused, so a package
// costs no allocation for them. A buffer that grew past kKeepBytes is given back afterwards.
constexpr std::size_t kKeepBytes = 64 * 1024;

std::vector<std::uint8_t>& Scratch() {
    thread_local std::vector<std::uint8_t> scratch;
    return scratch;
}

// At most one may be live per thread: a second would clear the bytes the first is still using. A
// body's encode or factory must therefore not encode or dispatch another package.
struct ScratchUse {
    std::vector<std::uint8_t>& bytes = Scratch();
    ScratchUse() { bytes.clear(); }
    ~ScratchUse() {
        if (bytes.capacity() > kKeepBytes) {
            // Swapping with an empty vector frees the memory; clear() would keep the capacity.
            std::vector<std::uint8_t>().swap(bytes);
        }
    }
};

}  // namespace

std::vector<std::uint8_t> EncodePackage(const PackageHeader& header, const SprotoTypeBase* body) {
    ScratchUse scratch;
    std::vector<std::uint8_t>& plain = scratch.bytes;
    Encoder writer(plain, kHeaderSlots);
    if (header.type) {
        writer.WriteInteger(kTypeTag, *header.type);
    }
    if (header.session) {
        writer.WriteInteger(kSessionTag, *header.session);
    }
    // Closing trims the header to its final size, so the body starts right where DecodeHeader will
    // report its offset.
    writer.Close();
    if (body != nullptr) {
        body->encode(plain);
    }
    return Pack(plain);
}

std::vector<std::uint8_t> EncodeRequest(const ProtocolTable& table, std::int64_t tag,
                                        const SprotoTypeBase* body, std::optional<std::int64_t> session) {
    const ProtocolEntry& entry = EntryOf(table, tag);
    // Both checks work one way only: a null body for an entry that has one, or no session for an
    // entry with a response, is accepted.
    if (body != nullptr && !entry.HasRequest()) {
        throw RpcError("message " + std::string(entry.name) + " has no request body");
    }
    if (session && !entry.HasResponse()) {
        throw RpcError("message " + std::string(entry.name) + " awaits no reply and takes no session");
    }
    return EncodePackage(PackageHeader{tag, session}, body);
}

std::vector<std::uint8_t> EncodeResponse(std::int64_t session, const SprotoTypeBase* body) {
    return EncodePackage(PackageHeader{std::nullopt, session}, body);
}

PackageHeader DecodeHeader(std::span<const std::uint8_t> unpacked, std::size_t& bodyOffset) {
    PackageHeader header;
    Decoder reader(unpacked);
    for (std::int64_t tag = reader.NextTag(); tag >= 0; tag = reader.NextTag()) {
        if (tag == kTypeTag) {
            header.type = reader.ReadInteger();
        } else if (tag == kSessionTag) {
            header.session = reader.ReadInteger();
        } else {
            reader.Skip();
        }
    }
    // Read after the loop has gone through all header fields, so the offset lies behind the whole
    // header.
    bodyOffset = reader.Consumed();
    return header;
}

Package Dispatch(const ProtocolTable& table, std::span<const std::uint8_t> packed,
                 const SessionLookup& replyEntry) {
    // Factories decode straight from the scratch, which the next package on this thread
    // overwrites, so a body must copy whatever it keeps.
    ScratchUse scratch;
    std::vector<std::uint8_t>& plain = scratch.bytes;
    Unpack(packed, plain);
    std::size_t offset = 0;
    const PackageHeader header = DecodeHeader(plain, offset);
    Package package;
    package.session = header.session;
    // The type alone decides the kind: a request with a session has both fields and must not be
    // taken for a reply.
    if (header.type) {
        package.kind = PackageKind::Request;
        package.entry = &EntryOf(table, *header.type);
        if (package.entry->request != nullptr) {
            package.body = package.entry->request(plain, offset);
        }
        return package;
    }
    if (!header.session) {
        throw RpcError("package with neither type nor session");
    }
    package.kind = PackageKind::Response;
    package.entry = replyEntry ? replyEntry(*header.session) : nullptr;
    // An empty `replyEntry` ends here as well, so a caller that expects no replies can pass one.
    if (package.entry == nullptr) {
        throw RpcError("reply to session " + std::to_string(*header.session) + ", which awaits none");
    }
    if (package.entry->response != nullptr) {
        package.body = package.entry->response(plain, offset);
    }
    return package;
}

std::vector<std::uint8_t> RpcClient::Request(std::int64_t tag, const SprotoTypeBase* body,
                                             std::optional<std::int64_t> session) {
    // Encoding comes first, so a refused request leaves no session behind. It also proves the tag
    // has an entry, so the Find below cannot give null.
    std::vector<std::uint8_t> bytes = EncodeRequest(m_Table, tag, body, session);
    if (session) {
        std::lock_guard lock(m_Mutex);
        // Recorded before the caller gets the bytes to send, so the reply cannot arrive ahead of
        // it. A session number that is still waiting now maps to the new entry.
        m_Sessions[*session] = m_Table.Find(tag);
    }
    return bytes;
}

Package RpcClient::Dispatch(std::span<const std::uint8_t> packed) {
    return sproto::Dispatch(m_Table, packed, [this](std::int64_t session) -> const ProtocolEntry* {
        // Finding and erasing under one lock lets only one of two threads with the same reply get
        // the entry. The lock ends with the lambda, before the body is decoded; if decoding then
        // throws, the session is already used up.
        std::lock_guard lock(m_Mutex);
        auto it = m_Sessions.find(session);
        if (it == m_Sessions.end()) {
            return nullptr;
        }
        const ProtocolEntry* entry = it->second;
        m_Sessions.erase(it);
        return entry;
    });
}

void RpcClient::ForgetSessions() {
    std::lock_guard lock(m_Mutex);
    // A reply whose entry was already taken out is still decoded normally.
    m_Sessions.clear();
}

std::size_t RpcClient::PendingSessions() const {
    std::lock_guard lock(m_Mutex);
    // The count may be out of date once the lock is released.
    return m_Sessions.size();
}

}  // namespace platform::sproto
