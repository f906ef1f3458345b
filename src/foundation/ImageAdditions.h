#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Down-scaling and re-encoding of pictures. Pure functions of their inputs: any thread (the
// download workers scale off the main thread).

// The size a picture of w x h pixels gets when its longer side must fit into `limit` pixels:
// unchanged when both sides fit, else the longer side becomes `limit` and the other keeps the
// proportion (rounded to whole pixels, at least 1).
platform::graphics::Size compressedSizeByDesiredHeight(int width, int height, int limit);

// The picture scaled down (area average) to compressedSizeByDesiredHeight at scale 1; the picture
// itself when it already fits; null for no picture or a limit below 1.
platform::graphics::ImageRef compressByDesiredHeight(const platform::graphics::ImageRef& image, int limit);

// The picture as JPEG bytes (quality 0…1, 1 is the best) or PNG bytes; nothing when encoding fails.
std::optional<std::vector<uint8_t>> jpegRepresentation(const platform::graphics::Image& image, double quality);
std::optional<std::vector<uint8_t>> pngRepresentation(const platform::graphics::Image& image);
