#pragma once

#include <string>

namespace peers::world {

// The loopback world's gift pictures, drawn in code: icons (PNG) and the super gifts' animations
// (transparent GIF frames of a pulsing, turning shape), by the gift's base goods id.
std::string giftIconPng(int giftId);
std::string superGiftGif(int giftId);
// A zip archive (made with minizip) holding "<id>.gif" and a short note beside it.
std::string superGiftArchive(int giftId);

}  // namespace peers::world
