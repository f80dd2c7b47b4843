#include "platform/sproto/Encoder.h"

#include <cstring>
#include <limits>
#include <string>

#include "platform/sproto/SprotoTypeBase.h"

namespace platform::sproto {
namespace {

constexpr std::int64_t kMaxSlotInteger = 0x7fff;  // 0 <= v < this fits in the slot

bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

Encoder::Encoder(std::vector<std::uint8_t>& out, std::uint32_t maxFieldCount)
    : m_Out(out), m_Start(out.size()), m_MaxSlots(maxFieldCount) {
    Grow(2 + 2 * static_cast<std::size_t>(maxFieldCount));
    m_Out.resize(m_Start + 2 + 2 * static_cast<std::size_t>(maxFieldCount), 0);
}

Encoder::~Encoder() {
    if (!m_Closed) {
        m_Out.resize(m_Start);
    }
}

void Encoder::Grow(std::size_t bytes) {
    if (m_Out.size() + bytes >= kMaxMessageBytes) {
        throw CodecError("encoded message would reach 16 MiB");
    }
}

void Encoder::PutU32(std::uint32_t value) {
    Grow(4);
    for (int i = 0; i < 4; ++i) {
        m_Out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Encoder::PatchU32(std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        m_Out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void Encoder::AddSlot(std::int64_t tag, std::uint16_t value) {
    if (m_Closed) {
        throw CodecError("field " + std::to_string(tag) + " written after the record was closed");
    }
    if (tag <= m_LastTag) {
        throw CodecError("field " + std::to_string(tag) + " written after field " +
                         std::to_string(m_LastTag));
    }
    if (tag > 0xffff * 0x8000LL) {
        throw CodecError("field tag " + std::to_string(tag) + " is out of range");
    }
    auto put = [this](std::uint16_t slot) {
        if (m_Slots >= m_MaxSlots) {
            throw CodecError("record needs more than its " + std::to_string(m_MaxSlots) + " field slots");
        }
        const std::size_t at = m_Start + 2 + 2 * static_cast<std::size_t>(m_Slots);
        m_Out[at] = static_cast<std::uint8_t>(slot & 0xff);
        m_Out[at + 1] = static_cast<std::uint8_t>(slot >> 8);
        ++m_Slots;
    };
    // A gap of g absent tags is one skip slot (g - 1) * 2 + 1; one slot skips at most 0x8000 tags.
    std::int64_t gap = tag - m_LastTag - 1;
    while (gap > 0) {
        const std::int64_t step = gap > 0x8000 ? 0x8000 : gap;
        put(static_cast<std::uint16_t>((step - 1) * 2 + 1));
        gap -= step;
    }
    put(value);
    m_LastTag = tag;
}

std::size_t Encoder::BeginItem(std::int64_t tag) {
    AddSlot(tag, 0);
    const std::size_t lengthAt = m_Out.size();
    PutU32(0);
    return lengthAt;
}

void Encoder::EndItem(std::size_t lengthAt) {
    PatchU32(lengthAt, static_cast<std::uint32_t>(m_Out.size() - lengthAt - 4));
}

void Encoder::WriteInteger(std::int64_t tag, std::int64_t value) {
    if (value >= 0 && value < kMaxSlotInteger) {
        AddSlot(tag, static_cast<std::uint16_t>((value + 1) * 2));
        return;
    }
    const bool small = FitsInt32(value);
    AddSlot(tag, 0);
    PutU32(small ? 4 : 8);
    const std::size_t bytes = small ? 4 : 8;
    Grow(bytes);
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < bytes; ++i) {
        m_Out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void Encoder::WriteBoolean(std::int64_t tag, bool value) {
    AddSlot(tag, value ? 4 : 2);
}

void Encoder::WriteString(std::int64_t tag, std::string_view value) {
    Grow(4 + value.size());
    AddSlot(tag, 0);
    PutU32(static_cast<std::uint32_t>(value.size()));
    m_Out.insert(m_Out.end(), value.begin(), value.end());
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
    bool small = true;
    for (std::int64_t v : *list) {
        small = small && FitsInt32(v);
    }
    const int size = small ? 4 : 8;
    Grow(5 + list->size() * static_cast<std::size_t>(size));
    const std::size_t lengthAt = BeginItem(tag);
    m_Out.push_back(static_cast<std::uint8_t>(size));
    for (std::int64_t v : *list) {
        const auto bits = static_cast<std::uint64_t>(v);
        for (int i = 0; i < size; ++i) {
            m_Out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    EndItem(lengthAt);
}

void Encoder::WriteElement(const SprotoTypeBase* element) {
    if (element == nullptr) {
        throw CodecError("record list holds a null element");
    }
    const std::size_t lengthAt = m_Out.size();
    PutU32(0);
    element->encode(m_Out);
    EndItem(lengthAt);
}

std::uint32_t Encoder::Close() {
    if (!m_Closed) {
        m_Closed = true;
        const std::size_t reserved = m_Start + 2 + 2 * static_cast<std::size_t>(m_MaxSlots);
        const std::size_t used = m_Start + 2 + 2 * static_cast<std::size_t>(m_Slots);
        if (used != reserved) {
            std::memmove(m_Out.data() + used, m_Out.data() + reserved, m_Out.size() - reserved);
            m_Out.resize(m_Out.size() - (reserved - used));
        }
        m_Out[m_Start] = static_cast<std::uint8_t>(m_Slots & 0xff);
        m_Out[m_Start + 1] = static_cast<std::uint8_t>(m_Slots >> 8);
    }
    return static_cast<std::uint32_t>(m_Out.size() - m_Start);
}

}  // namespace platform::sproto
