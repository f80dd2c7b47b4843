// PNG decoding for sprites, behind the engine (SDL_image; needs no window or video subsystem).
//
// Thread: any thread. The bytes are outside input: the header is checked first and pictures larger
// than kMaxSpriteSide on a side are refused before anything is decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

constexpr int kMaxSpriteSide = 8192;

// Decodes a PNG into an RGBA sprite named name. None (and *error) when the bytes are not a PNG, are
// damaged or too large.
std::shared_ptr<Sprite> DecodePngSprite(std::string name, const std::vector<std::uint8_t>& png,
                                        std::string* error);

}  // namespace engine
