/*
 * Turns messages into bytes and back around the encode and decode that each derived class
 * supplies; both init forms clear the presence bits first, so a reused object keeps no field
 * marked from an earlier decode.
 */
#include "platform/sproto/SprotoTypeBase.h"

#include <string>

namespace platform::sproto {

std::vector<std::uint8_t> SprotoTypeBase::encode() const {
    std::vector<std::uint8_t> stream;
    encode(stream);
    return stream;
}

std::uint32_t SprotoTypeBase::init(std::span<const std::uint8_t> bytes, std::size_t offset) {
    clear();
    if (offset > bytes.size()) {
        throw CodecError("body offset " + std::to_string(offset) + " lies past the end of " +
                         std::to_string(bytes.size()) + " bytes");
    }
    // With 5 bytes, offset 4 returns 1 and offset 5 returns 0; the check above keeps this unsigned
    // subtraction from wrapping.
    if (bytes.size() - offset < 2) {
        return static_cast<std::uint32_t>(bytes.size() - offset);
    }
    Decoder reader(bytes.subspan(offset));
    decode(reader);
    return static_cast<std::uint32_t>(reader.Consumed());
}

std::int64_t SprotoTypeBase::init(Decoder& reader) {
    clear();
    decode(reader);
    return static_cast<std::int64_t>(reader.Consumed());
}

}  // namespace platform::sproto
