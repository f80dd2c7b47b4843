// The body encoder: writes one record (a message body or a nested record) in the sproto layout
// (slot count, field slots, data part) onto the end of an output buffer.
//
// Fields are written in ascending tag order; the encoder writes the skip slots for the tags in
// between itself. Room for 2 + 2 × max_field_count header bytes is reserved when it opens, and the
// data part is moved down over the unused slots when it closes.
//
// Ownership: the encoder borrows the output buffer, which must outlive it; it keeps indexes, not
// pointers, so nested records may grow the same buffer. Thread: one encoder, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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
    void WriteInteger(std::int64_t tag, std::int64_t value);
    void WriteBoolean(std::int64_t tag, bool value);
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
    void AddSlot(std::int64_t tag, std::uint16_t value);
    std::size_t BeginItem(std::int64_t tag);
    void EndItem(std::size_t lengthAt);
    void WriteElement(const SprotoTypeBase* element);
    void Grow(std::size_t bytes);
    void PutU32(std::uint32_t value);
    void PatchU32(std::size_t at, std::uint32_t value);

    std::vector<std::uint8_t>& m_Out;
    std::size_t m_Start;
    std::uint32_t m_MaxSlots;
    std::uint32_t m_Slots = 0;
    std::int64_t m_LastTag = -1;
    bool m_Closed = false;
};

}  // namespace platform::sproto
