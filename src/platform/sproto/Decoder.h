// The body decoder: reads one record (a message body or a nested record) in the sproto layout.
//
// Use: call NextTag() until it returns -1; after each tag, read the value once with the Read* that
// matches the field's type, or Skip() it. Every length and count is checked against the record's
// bytes before it is used; a malformed record throws CodecError naming the fault, and nothing is
// read or allocated past the input.
//
// Memory: the records and lists a decoder makes (its nested decoders included) share one
// DecodeArena, made on the first of them, so a decoded message costs a few heap allocations (the
// arena, the element arrays of its lists, long strings) instead of one per record.
//
// Ownership: the decoder borrows the bytes, which must outlive it. Thread: one decoder, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/sproto/CodecError.h"
#include "platform/sproto/DecodeArena.h"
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
    std::int64_t NextTag() {
        m_HasItem = false;
        while (m_SlotIndex < m_SlotCount) {
            const auto slot = engine::LoadLittle<std::uint16_t>(m_Bytes.data() + 2 + 2 * m_SlotIndex++);
            if (slot & 1) {
                m_Tag += (slot + 1) / 2;
                continue;
            }
            ++m_Tag;
            if (slot != 0) {
                m_SlotValue = slot / 2 - 1;
                return m_Tag;
            }
            if (m_Bytes.size() - m_Cursor < 4) [[unlikely]] {
                FailLength(kNoLength);
            }
            const std::size_t length = engine::LoadLittle<std::uint32_t>(m_Bytes.data() + m_Cursor);
            if (m_Bytes.size() - m_Cursor - 4 < length) [[unlikely]] {
                FailLength(length);
            }
            m_HasItem = true;
            m_Item = m_Bytes.subspan(m_Cursor + 4, length);
            m_Cursor += 4 + length;
            return m_Tag;
        }
        return -1;
    }

    std::int64_t ReadInteger() {
        if (!m_HasItem) {
            return m_SlotValue;
        }
        if (m_Item.size() == 4) {
            return static_cast<std::int32_t>(engine::LoadLittle<std::uint32_t>(m_Item.data()));
        }
        if (m_Item.size() != 8) [[unlikely]] {
            FailInteger();
        }
        return static_cast<std::int64_t>(engine::LoadLittle<std::uint64_t>(m_Item.data()));
    }
    bool ReadBoolean();
    std::string ReadString();
    std::shared_ptr<IntegerList> ReadIntegerList();
    template <class T>
    std::shared_ptr<T> ReadRecord() {
        Decoder nested(*this, RecordItem("record"));
        auto record = Make<T>();
        record->init(nested);
        return record;
    }
    template <class T>
    std::shared_ptr<RecordList<T>> ReadRecordList() {
        std::span<const std::uint8_t> rest = RecordItem("record list");
        auto list = Make<RecordList<T>>();
        list->reserve(CountElements(rest));
        while (!rest.empty()) {
            Decoder nested(*this, NextElement(rest));
            auto record = Make<T>();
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
    // A nested decoder over `bytes`, one level deeper, sharing the parent's arena.
    Decoder(Decoder& parent, std::span<const std::uint8_t> bytes);

    template <class T>
    std::shared_ptr<T> Make() {
        return std::allocate_shared<T>(ArenaAllocator<T>(m_Scope->Arena()));
    }

    static constexpr std::size_t kNoLength = ~std::size_t{0};
    [[noreturn, gnu::cold]] void FailLength(std::size_t length) const;
    [[noreturn, gnu::cold]] void FailInteger() const;

    std::span<const std::uint8_t> RecordItem(const char* what);
    static std::span<const std::uint8_t> NextElement(std::span<const std::uint8_t>& rest);
    // The number of elements of a record list (its element lengths checked as NextElement does).
    static std::size_t CountElements(std::span<const std::uint8_t> rest);
    std::string Where() const;

    std::span<const std::uint8_t> m_Bytes;
    int m_Depth;
    DecodeArena::Scope m_OwnScope;  // used by the outermost decoder only
    DecodeArena::Scope* m_Scope;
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
