// The RPC layer over a protocol table: encodes request and reply packages and dispatches received
// ones.
//
// A package is the header record {type 0 : integer, session 1 : integer} followed directly by the
// body record (left out when the side has no body), the two 0-packed as one buffer:
// - a request or push carries `type` (the entry's tag); a request that awaits a reply also carries
//   `session`, chosen by the sender;
// - a reply carries `session` only, and its body is decoded by the entry the request was sent for.
//
// The free functions are pure (bytes in, bytes out). RpcClient adds the one piece of state of a
// connection: which session awaits which entry's reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/sproto/ProtocolTable.h"
#include "platform/sproto/SprotoTypeBase.h"

namespace platform::sproto {

struct PackageHeader {
    std::optional<std::int64_t> type;     // present in requests and pushes
    std::optional<std::int64_t> session;  // present when a reply is awaited, and in that reply
};

enum class PackageKind {
    Request,   // a request or push: `body` is the entry's request body
    Response,  // a reply: `body` is the response body of the entry its session was sent for
};

struct Package {
    PackageKind kind = PackageKind::Request;
    const ProtocolEntry* entry = nullptr;  // never null; points into the table
    std::optional<std::int64_t> session;
    std::shared_ptr<SprotoTypeBase> body;  // null when the entry has no body on that side
};

// Encodes {header, body} and packs it. `body` may be null (the header alone). Throws CodecError.
std::vector<std::uint8_t> EncodePackage(const PackageHeader& header, const SprotoTypeBase* body);

// A request of the entry `tag`: header type = tag, session only when given. Throws RpcError when
// the tag has no entry, when a body is given for an entry without request body, or when a session
// is given for an entry that awaits no reply.
std::vector<std::uint8_t> EncodeRequest(const ProtocolTable& table, std::int64_t tag,
                                        const SprotoTypeBase* body, std::optional<std::int64_t> session);

// A reply: header session only, then the body (may be null).
std::vector<std::uint8_t> EncodeResponse(std::int64_t session, const SprotoTypeBase* body);

// Decodes the header at the start of an unpacked package; `bodyOffset` receives the offset of the
// body. Unknown header tags are skipped. Throws CodecError.
PackageHeader DecodeHeader(std::span<const std::uint8_t> unpacked, std::size_t& bodyOffset);

// Which entry a reply's session was sent for, or nullptr when nobody waits for it.
using SessionLookup = std::function<const ProtocolEntry*(std::int64_t session)>;

// Unpacks and decodes a received package. A package with `type` is a request or push, decoded by
// that tag's entry; one without is a reply, decoded by the entry `replyEntry` gives for its
// session. Throws CodecError on malformed bytes and RpcError on an unknown type, a package with
// neither type nor session, or a session `replyEntry` does not know.
Package Dispatch(const ProtocolTable& table, std::span<const std::uint8_t> packed,
                 const SessionLookup& replyEntry);

// One connection's RPC endpoint: the encoder of its requests and the dispatcher of what arrives,
// sharing the table of sessions that await a reply.
//
// Thread: every member may be called from any thread (the session table has its own lock; no
// callback runs under it). The table must outlive the client.
class RpcClient {
public:
    explicit RpcClient(const ProtocolTable& table) : m_Table(table) {}

    // EncodeRequest; with a session, also records that the session awaits the entry's reply.
    std::vector<std::uint8_t> Request(std::int64_t tag, const SprotoTypeBase* body,
                                      std::optional<std::int64_t> session);

    // Dispatch; a reply removes its session from the table (a second reply to it is an RpcError).
    Package Dispatch(std::span<const std::uint8_t> packed);

    // Forgets every waiting session (a reply that still comes for one is an RpcError).
    void ForgetSessions();
    std::size_t PendingSessions() const;

    const ProtocolTable& Table() const { return m_Table; }

private:
    const ProtocolTable& m_Table;
    mutable std::mutex m_Mutex;
    std::unordered_map<std::int64_t, const ProtocolEntry*> m_Sessions;
};

}  // namespace platform::sproto
