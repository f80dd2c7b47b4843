/*
 * Parses the record header, then reads the values that need more than a slot or a plain integer.
 * The constructor checks the slot table and places the cursor at the first data item; NextTag
 * selects a field, and the Read methods interpret its slot value or item. Nested records get their
 * own decoder, one level deeper, which allocates from the outermost decoder's arena. Faults leave
 * as CodecError, with the current tag where a field is at fault.
 */
#include "platform/sproto/Decoder.h"

#include <string>

namespace platform::sproto {
namespace {

// Little-endian, so 05 00 00 00 gives 5. The caller must have checked that four bytes remain.
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int64_t IntegerAt(std::span<const std::uint8_t> bytes, std::size_t size) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    // Four-byte values are sign-extended: FF FF FF FF becomes -1, not 4294967295.
    if (size == 4) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    return static_cast<std::int64_t>(bits);
}

}  // namespace

Decoder::Decoder(Decoder& parent, std::span<const std::uint8_t> bytes) : Decoder(bytes, parent.m_Depth + 1) {
    // Replaces the pointer to the decoder's own scope, which then never makes an arena, so nested
    // records share the parent's memory.
    m_Scope = parent.m_Scope;
}

Decoder::Decoder(std::span<const std::uint8_t> bytes, int depth)
    : m_Bytes(bytes), m_Depth(depth), m_OwnScope(bytes.size()), m_Scope(&m_OwnScope) {
    // The outermost record has depth 0, so depth 64 is still accepted and 65 throws. This bounds
    // the recursion that hostile or broken input can cause.
    if (depth > kMaxDepth) {
        throw CodecError("records nested more than " + std::to_string(kMaxDepth) + " deep");
    }
    if (bytes.size() < 2) {
        throw CodecError("record of " + std::to_string(bytes.size()) + " bytes is shorter than its header");
    }
    m_SlotCount = static_cast<std::size_t>(bytes[0]) | static_cast<std::size_t>(bytes[1]) << 8;
    // Two bytes of count plus two per slot: 3 slots need 8 bytes, and the data items then start at
    // offset 8.
    if (2 + 2 * m_SlotCount > bytes.size()) {
        throw CodecError("slot count " + std::to_string(m_SlotCount) + " runs past the end of a record of " +
                         std::to_string(bytes.size()) + " bytes");
    }
    m_Cursor = 2 + 2 * m_SlotCount;
}

// Takes the span by value, so the caller can walk the same list again. Each element uses at least
// 4 bytes, which keeps the reserve based on this count within the input size.
std::size_t Decoder::CountElements(std::span<const std::uint8_t> rest) {
    std::size_t count = 0;
    while (!rest.empty()) {
        NextElement(rest);
        ++count;
    }
    return count;
}

std::string Decoder::Where() const {
    return "field " + std::to_string(m_Tag);
}

void Decoder::FailLength(std::size_t length) const {
    if (length == kNoLength) {
        throw CodecError(Where() + ": data length runs past the end of the record");
    }
    throw CodecError(Where() + ": length " + std::to_string(length) + " runs past the end of the record");
}

void Decoder::FailInteger() const {
    throw CodecError(Where() + ": integer of length " + std::to_string(m_Item.size()) + " (not 4 or 8)");
}

bool Decoder::ReadBoolean() {
    // Any non-zero integer is true. A slot of 2 holds 0 and reads as false, a slot of 4 holds 1
    // and reads as true.
    return ReadInteger() != 0;
}

std::string Decoder::ReadString() {
    if (!m_HasItem) {
        throw CodecError(Where() + ": string stored as a slot value");
    }
    return std::string(m_Item.begin(), m_Item.end());
}

std::shared_ptr<IntegerList> Decoder::ReadIntegerList() {
    if (!m_HasItem) {
        throw CodecError(Where() + ": integer list stored as a slot value");
    }
    auto list = Make<IntegerList>();
    if (m_Item.size() <= 1) {
        return list;  // empty: a zero-length item, or the element size alone
    }
    const std::size_t size = m_Item[0];
    if (size != 4 && size != 8) {
        throw CodecError(Where() + ": integer list element size " + std::to_string(size) + " (not 4 or 8)");
    }
    if ((m_Item.size() - 1) % size != 0) {
        throw CodecError(Where() + ": integer list of " + std::to_string(m_Item.size() - 1) +
                         " bytes is not a whole number of elements");
    }
    // The first byte is the element size: a 9-byte item with size 4 holds (9 - 1) / 4 = 2
    // integers, at offsets 1 and 5.
    const std::size_t count = (m_Item.size() - 1) / size;
    list->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        list->push_back(IntegerAt(m_Item.subspan(1 + i * size, size), size));
    }
    return list;
}

std::span<const std::uint8_t> Decoder::RecordItem(const char* what) {
    if (!m_HasItem) {
        throw CodecError(Where() + ": " + what + " stored as a slot value");
    }
    return m_Item;
}

std::span<const std::uint8_t> Decoder::NextElement(std::span<const std::uint8_t>& rest) {
    if (rest.size() < 4) {
        throw CodecError("record list element length runs past the end of the list");
    }
    const std::size_t length = U32At(rest, 0);
    // Subtracting from the size, already known to be at least 4, avoids the wrap that adding 4 to
    // a huge length could cause.
    if (rest.size() - 4 < length) {
        throw CodecError("record list element of " + std::to_string(length) +
                         " bytes runs past the end of the list");
    }
    std::span<const std::uint8_t> element = rest.subspan(4, length);
    // Advances the caller's span past the element, so repeated calls walk the list until it is
    // empty.
    rest = rest.subspan(4 + length);
    return element;
}

}  // namespace platform::sproto
