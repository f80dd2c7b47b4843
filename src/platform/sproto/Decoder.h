// The body decoder: reads one record (a message body or a nested record) in the sproto layout.
//
// Use: call NextTag() until it returns -1; after each tag, read the value once with the Read* that
// matches the field's type, or Skip() it. Every length and count is checked against the record's
// bytes before it is used; a malformed record throws CodecError naming the fault, and nothing is
// read or allocated past the input.
//
// Ownership: the decoder borrows the bytes, which must outlive it. Thread: one decoder, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/sproto/CodecError.h"
#include "platform/sproto/Encoder.h"

namespace platform::sproto {

class Decoder {
public:
    // Records nested deeper than this are refused (the schemas nest a few levels at most).
    static constexpr int kMaxDepth = 64;

    // Reads the slot count of the record starting at bytes[0]. Trailing bytes after the record are
    // allowed (they are the rest of the package, or the zero padding of the 0-packing).
    explicit Decoder(std::span<const std::uint8_t> bytes, int depth = 0);
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The tag of the next field on the wire, or -1 when the record is exhausted.
    std::int64_t NextTag();

    std::int64_t ReadInteger();
    bool ReadBoolean();
    std::string ReadString();
    std::shared_ptr<IntegerList> ReadIntegerList();
    template <class T>
    std::shared_ptr<T> ReadRecord() {
        auto record = std::make_shared<T>();
        Decoder nested(RecordItem("record"), m_Depth + 1);
        record->init(nested);
        return record;
    }
    template <class T>
    std::shared_ptr<RecordList<T>> ReadRecordList() {
        auto list = std::make_shared<RecordList<T>>();
        std::span<const std::uint8_t> rest = RecordItem("record list");
        while (!rest.empty()) {
            std::span<const std::uint8_t> element = NextElement(rest);
            auto record = std::make_shared<T>();
            Decoder nested(element, m_Depth + 1);
            record->init(nested);
            list->push_back(std::move(record));
        }
        return list;
    }
    // Skips the current field, whatever it holds.
    void Skip() {}

    // Bytes of the record read so far: the header plus every data item passed by NextTag. After
    // NextTag returned -1 this is the record's whole size.
    std::size_t Consumed() const { return m_Cursor; }

private:
    std::span<const std::uint8_t> RecordItem(const char* what);
    static std::span<const std::uint8_t> NextElement(std::span<const std::uint8_t>& rest);
    std::string Where() const;

    std::span<const std::uint8_t> m_Bytes;
    int m_Depth;
    std::size_t m_SlotCount = 0;
    std::size_t m_SlotIndex = 0;
    std::size_t m_Cursor = 0;  // next data item
    std::int64_t m_Tag = -1;
    // The current field: its value in the slot, or its data item.
    bool m_HasItem = false;
    std::int64_t m_SlotValue = 0;
    std::span<const std::uint8_t> m_Item;
};

}  // namespace platform::sproto
