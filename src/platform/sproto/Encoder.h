// The body encoder: writes one record (a message body or a nested record) in the sproto layout
// (slot count, field slots, data part) onto the end of an output buffer.
//
// Fields are written in ascending tag order; the encoder writes the skip slots for the tags in
// between itself. Room for 2 + 2 × max_field_count header bytes is reserved when it opens, and the
// data part is moved down over the unused slots when it closes. Each field's bytes are stored in
// one step into room made at the end of the buffer (the buffer grows geometrically, never byte by
// byte).
//
// Ownership: the encoder borrows the output buffer, which must outlive it; it keeps indexes, not
// pointers, so nested records may grow the same buffer. Thread: one encoder, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Endian.h"
#include "platform/sproto/CodecError.h"

namespace platform::sproto {

class SprotoTypeBase;

using IntegerList = std::vector<std::int64_t>;
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

class Encoder {
public:
    // Opens a record at the current end of `out`, with room for `maxFieldCount` slots.
    Encoder(std::vector<std::uint8_t>& out, std::uint32_t maxFieldCount);
    // An encoder destroyed before Close() (a write threw) takes its bytes back out of `out`, so a
    // failed encoding leaves the buffer as it was.
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Each Write* takes a tag larger than the previous one; a smaller or equal tag, or more slots
    // than reserved, throws CodecError.
    void WriteInteger(std::int64_t tag, std::int64_t value) {
        if (value >= 0 && value < kMaxSlotInteger) {
            AddSlot(tag, static_cast<std::uint16_t>((value + 1) * 2));
        } else {
            WriteLongInteger(tag, value);
        }
    }
    void WriteBoolean(std::int64_t tag, bool value) { AddSlot(tag, value ? 4 : 2); }
    void WriteString(std::int64_t tag, std::string_view value);
    // A null record cannot be encoded: throws CodecError.
    void WriteRecord(std::int64_t tag, const SprotoTypeBase* record);
    // A null or empty list writes nothing (the field is absent on the wire).
    void WriteIntegerList(std::int64_t tag, const IntegerList* list);
    template <class T>
    void WriteRecordList(std::int64_t tag, const RecordList<T>* list) {
        if (list == nullptr || list->empty()) {
            return;
        }
        const std::size_t lengthAt = BeginItem(tag);
        for (const auto& element : *list) {
            WriteElement(element.get());
        }
        EndItem(lengthAt);
    }

    // Writes the slot count, closes the gap left by unused slots and returns the record's size in
    // bytes. Nothing may be written afterwards.
    std::uint32_t Close();

private:
    static constexpr std::int64_t kMaxSlotInteger = 0x7fff;  // 0 <= v < this fits in the slot
    static constexpr std::int64_t kMaxTag = 0xffff * 0x8000LL;

    // Writes the slot of `tag` (after the skip slots for the absent tags before it). Throws
    // CodecError for a tag not above the last one or out of range, or when the slots run out.
    void AddSlot(std::int64_t tag, std::uint16_t value) {
        if (m_Closed || tag <= m_LastTag || tag > kMaxTag) [[unlikely]] {
            FailSlot(tag);
        }
        // A gap of g absent tags is one skip slot (g - 1) * 2 + 1; one slot skips at most 0x8000.
        std::int64_t gap = tag - m_LastTag - 1;
        const std::int64_t skips = (gap + 0x7fff) / 0x8000;
        if (m_Slots + static_cast<std::uint64_t>(skips) >= m_MaxSlots) [[unlikely]] {
            FailSlot(tag);
        }
        std::uint8_t* slot = m_Out.data() + m_Start + 2 + 2 * static_cast<std::size_t>(m_Slots);
        while (gap > 0) {
            const std::int64_t step = gap > 0x8000 ? 0x8000 : gap;
            engine::StoreLittle(slot, static_cast<std::uint16_t>((step - 1) * 2 + 1));
            slot += 2;
            gap -= step;
        }
        engine::StoreLittle(slot, value);
        m_Slots += static_cast<std::uint32_t>(skips) + 1;
        m_LastTag = tag;
    }
    void WriteLongInteger(std::int64_t tag, std::int64_t value);
    // Throws the CodecError that explains why AddSlot refused `tag`.
    [[noreturn, gnu::cold]] void FailSlot(std::int64_t tag) const;
    std::size_t BeginItem(std::int64_t tag);
    void EndItem(std::size_t lengthAt);
    void WriteElement(const SprotoTypeBase* element);
    // Throws CodecError when `bytes` more would make the buffer reach kMaxMessageBytes.
    void Grow(std::size_t bytes) const {
        if (m_Out.size() + bytes >= kMaxMessageBytes) [[unlikely]] {
            FailGrow();
        }
    }
    [[noreturn, gnu::cold]] static void FailGrow();
    // Makes room for `bytes` more at the end (checked by Grow) and returns where they start; the
    // pointer is valid until the buffer grows again.
    std::uint8_t* Extend(std::size_t bytes) {
        Grow(bytes);
        const std::size_t size = m_Out.size();
        if (size + bytes > m_Out.capacity()) [[unlikely]] {
            Reserve(size + bytes);
        }
        m_Out.resize(size + bytes);
        return m_Out.data() + size;
    }
    void Reserve(std::size_t bytes);
    void PatchU32(std::size_t at, std::uint32_t value);

    std::vector<std::uint8_t>& m_Out;
    std::size_t m_Start;
    std::uint32_t m_MaxSlots;
    std::uint32_t m_Slots = 0;
    std::int64_t m_LastTag = -1;
    bool m_Closed = false;
};

}  // namespace platform::sproto
