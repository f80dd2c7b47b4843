// Base of every generated message body and record.
//
// A generated class holds one field per schema field and one presence bit per field (bit i is the
// field's position in the schema, not its wire tag). A setter sets the bit for every value, 0 and
// false included; only clear() and init() clear the bits, all at once. encode() writes exactly the
// fields whose bit is set; decoding sets exactly the bits of the fields found on the wire.
//
// errno: the server's error code of a reply or push. Bodies whose schema has the integer field
// "errno" at tag 0 override Errno()/SetErrno() to read and write that field; every other body and
// record answers a stored code that is 0 unless SetErrno() is called, and is never encoded.
//
// Ownership: records and lists inside a message are shared (std::shared_ptr); a getter returns the
// stored object itself and a setter stores the given one. Thread: no lock; a message is used by one
// thread at a time (built and encoded on one, or decoded on one and then handed over whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sproto/CodecError.h"
#include "platform/sproto/Decoder.h"
#include "platform/sproto/Encoder.h"

namespace platform::sproto {

class SprotoTypeBase {
public:
    virtual ~SprotoTypeBase() = default;

    virtual std::int64_t Errno() const { return m_Errno; }
    virtual void SetErrno(std::int64_t value) { m_Errno = value; }

    // Appends the encoded record to `stream` and returns its size in bytes. Throws CodecError when a
    // record field is set to null or the stream would reach kMaxMessageBytes.
    virtual std::uint32_t encode(std::vector<std::uint8_t>& stream) const = 0;
    // Encodes into a new buffer and returns exactly the bytes written.
    std::vector<std::uint8_t> encode() const;

    // Reads the fields from `reader` (a fresh decoder over this record); unknown tags are skipped.
    virtual void decode(Decoder& reader) = 0;

    // clear(), then decodes the record that starts at bytes[offset]; returns the bytes consumed.
    // Fewer than 2 bytes from the offset (a body left out, or only padding) decode as an empty
    // record. Throws CodecError on malformed input; the object must not be used then.
    std::uint32_t init(std::span<const std::uint8_t> bytes, std::size_t offset = 0);
    // clear(), then decodes from a decoder positioned on a nested record; returns bytes consumed.
    std::int64_t init(Decoder& reader);

    // Clears every presence bit; field values stay.
    void clear() { m_HasField = 0; }

    // Up to 64 fields per type (the generator checks).
    static constexpr std::uint32_t kMaxFields = 64;

protected:
    SprotoTypeBase() = default;
    SprotoTypeBase(const SprotoTypeBase&) = default;
    SprotoTypeBase& operator=(const SprotoTypeBase&) = default;

    bool HasBit(std::uint32_t ordinal) const { return (m_HasField >> ordinal) & 1u; }
    void SetBit(std::uint32_t ordinal) { m_HasField |= std::uint64_t{1} << ordinal; }

private:
    std::uint64_t m_HasField = 0;
    std::int64_t m_Errno = 0;
};

}  // namespace platform::sproto
