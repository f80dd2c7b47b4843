/*
 * Writes the parts of a record that need more than a slot, and settles its final layout. A field
 * whose value lives in the data part gets slot value 0 there, plus a 32-bit byte count and its
 * bytes at the buffer's end. BeginItem and EndItem bracket items whose size is known only once
 * they are written. Nested records append to the same vector, which may move it, so positions are
 * kept as indexes. Close comes last: it removes the unused slots.
 */
#include "platform/sproto/Encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Endian.h"
#include "platform/sproto/SprotoTypeBase.h"

namespace platform::sproto {
namespace {

constexpr std::size_t kFirstCapacity = 256;

bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

Encoder::Encoder(std::vector<std::uint8_t>& out, std::uint32_t maxFieldCount)
    : m_Out(out), m_Start(out.size()), m_MaxSlots(maxFieldCount) {
    // Should this throw, the destructor does not run, but the size check comes before the resize,
    // so `out` is still unchanged.
    Extend(2 + 2 * static_cast<std::size_t>(maxFieldCount));
}

Encoder::~Encoder() {
    if (!m_Closed) {
        m_Out.resize(m_Start);
    }
}

void Encoder::FailGrow() {
    throw CodecError("encoded message would reach 16 MiB");
}

void Encoder::Reserve(std::size_t bytes) {
    // Doubling keeps the cost of many small appends constant on average; an exact fit would
    // reallocate and copy at almost each one.
    m_Out.reserve(std::max({bytes, 2 * m_Out.capacity(), kFirstCapacity}));
}

void Encoder::PatchU32(std::size_t at, std::uint32_t value) {
    engine::StoreLittle(m_Out.data() + at, value);
}

void Encoder::FailSlot(std::int64_t tag) const {
    if (m_Closed) {
        throw CodecError("field " + std::to_string(tag) + " written after the record was closed");
    }
    if (tag <= m_LastTag) {
        throw CodecError("field " + std::to_string(tag) + " written after field " +
                         std::to_string(m_LastTag));
    }
    if (tag > kMaxTag) {
        throw CodecError("field tag " + std::to_string(tag) + " is out of range");
    }
    // Only a lack of slots is left. Skip slots count too: with 2 slots, tags 0 and 5 fail, as they
    // need three.
    throw CodecError("record needs more than its " + std::to_string(m_MaxSlots) + " field slots");
}

// Slot value 0 cannot be mistaken for an inline integer, because 0 itself is stored as (0 + 1) * 2
// = 2.
std::size_t Encoder::BeginItem(std::int64_t tag) {
    AddSlot(tag, 0);
    const std::size_t lengthAt = m_Out.size();
    Extend(4);
    return lengthAt;
}

void Encoder::EndItem(std::size_t lengthAt) {
    // The count leaves out its own 4 bytes: a length at index 10 with the buffer ending at 21
    // gives 7.
    PatchU32(lengthAt, static_cast<std::uint32_t>(m_Out.size() - lengthAt - 4));
}

void Encoder::WriteLongInteger(std::int64_t tag, std::int64_t value) {
    AddSlot(tag, 0);
    // The byte count tells the reader the width. -1 takes 4 bytes, while 4294967295 takes 8, so
    // their equal low halves are not confused.
    if (FitsInt32(value)) {
        std::uint8_t* at = Extend(8);
        engine::StoreLittle(at, std::uint32_t{4});
        engine::StoreLittle(at + 4, static_cast<std::uint32_t>(value));
    } else {
        std::uint8_t* at = Extend(12);
        engine::StoreLittle(at, std::uint32_t{8});
        engine::StoreLittle(at + 4, static_cast<std::uint64_t>(value));
    }
}

void Encoder::WriteString(std::int64_t tag, std::string_view value) {
    // Checked before AddSlot, so a string that is too long throws before its slot is written.
    Grow(4 + value.size());
    AddSlot(tag, 0);
    std::uint8_t* at = Extend(4 + value.size());
    engine::StoreLittle(at, static_cast<std::uint32_t>(value.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!value.empty()) {
        std::memcpy(at + 4, value.data(), value.size());
    }
}

void Encoder::WriteRecord(std::int64_t tag, const SprotoTypeBase* record) {
    if (record == nullptr) {
        throw CodecError("record field " + std::to_string(tag) + " is set but holds no record");
    }
    const std::size_t lengthAt = BeginItem(tag);
    record->encode(m_Out);
    EndItem(lengthAt);
}

void Encoder::WriteIntegerList(std::int64_t tag, const IntegerList* list) {
    if (list == nullptr || list->empty()) {
        return;
    }
    // One value outside 32 bits widens the whole list. {1, 2} is stored as length 9, size byte 4
    // and 8 bytes; {1, 1 << 40} as length 17, size byte 8 and 16 bytes.
    const bool small = std::all_of(list->begin(), list->end(), FitsInt32);
    const std::size_t size = small ? 4 : 8;
    Grow(5 + list->size() * size);
    const std::size_t lengthAt = BeginItem(tag);
    std::uint8_t* at = Extend(1 + list->size() * size);
    *at++ = static_cast<std::uint8_t>(size);
    for (std::int64_t v : *list) {
        if (small) {
            engine::StoreLittle(at, static_cast<std::uint32_t>(v));
        } else {
            engine::StoreLittle(at, static_cast<std::uint64_t>(v));
        }
        at += size;
    }
    EndItem(lengthAt);
}

void Encoder::WriteElement(const SprotoTypeBase* element) {
    if (element == nullptr) {
        throw CodecError("record list holds a null element");
    }
    // List elements have no tag of their own, so there is a length but no slot.
    const std::size_t lengthAt = m_Out.size();
    Extend(4);
    element->encode(m_Out);
    EndItem(lengthAt);
}

std::uint32_t Encoder::Close() {
    if (!m_Closed) {
        m_Closed = true;
        const std::size_t reserved = m_Start + 2 + 2 * static_cast<std::size_t>(m_MaxSlots);
        const std::size_t used = m_Start + 2 + 2 * static_cast<std::size_t>(m_Slots);
        // With 4 slots reserved and 2 used, the data part moves from m_Start + 10 to m_Start + 6
        // and the buffer shrinks by 4. Everything up to the buffer's end moves, so this record
        // must be the last one in it.
        if (used != reserved) {
            std::memmove(m_Out.data() + used, m_Out.data() + reserved, m_Out.size() - reserved);
            m_Out.resize(m_Out.size() - (reserved - used));
        }
        engine::StoreLittle(m_Out.data() + m_Start, static_cast<std::uint16_t>(m_Slots));
    }
    return static_cast<std::uint32_t>(m_Out.size() - m_Start);
}

}  // namespace platform::sproto
