#include "peers/world/GiftArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "peers/Pictures.h"
#include "peers/world/ZipArchive.h"

namespace peers::world {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The shape of each gift: 0 heart, 1 star, 2 diamond, 3 round; and its colours.
struct Look {
  int shape;
  Rgb fill;
  Rgb rim;
};

Look lookOf(int giftId) {
  switch (giftId % 4) {
    case 0:
      return {3, {250, 200, 60}, {200, 120, 20}};
    case 1:
      return {0, {240, 60, 90}, {160, 20, 50}};
    case 2:
      return {1, {255, 210, 40}, {220, 130, 0}};
    default:
      return {2, {80, 190, 255}, {20, 90, 200}};
  }
}

// Whether (x, y), in a unit frame centred on the shape (y up), lies inside it.
bool inside(int shape, double x, double y) {
  switch (shape) {
    case 0: {  // heart
      const double a = x * 1.15;
      const double b = y * 1.15 + 0.25;
      const double t = a * a + b * b - 1;
      return t * t * t - a * a * b * b * b <= 0;
    }
    case 1: {  // five-pointed star
      const double r = std::hypot(x, y);
      const double angle = std::atan2(y, x) - std::numbers::pi / 2;
      const double sector = std::fmod(std::fabs(angle), 2 * std::numbers::pi / 5) - std::numbers::pi / 5;
      const double edge = 0.45 / std::cos(std::fabs(sector) * 0.9);
      return r <= std::min(1.0, edge * (1.0 + 1.2 * (1 - std::fabs(sector) / (std::numbers::pi / 5))));
    }
    case 2:  // diamond
      return std::fabs(x) * 0.9 + std::fabs(y) * 0.75 <= 0.8;
    default:
      return x * x + y * y <= 0.8;
  }
}

// One frame of `size` px square: the shape scaled by `scale` and turned by `turn`, its rim
// darker, a sparkle circling it.
std::string drawFrame(const Look& look, int width, int height, double scale, double turn, double sparkle) {
  std::string rgba(static_cast<size_t>(width * height * 4), '\0');
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  const double radius = std::min(width, height) * 0.42 * scale;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  const double sparkX = cx + std::cos(sparkle) * std::min(width, height) * 0.45;
  const double sparkY = cy + std::sin(sparkle) * std::min(width, height) * 0.4;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const double dx = (px + 0.5 - cx) / radius;
      const double dy = (cy - py - 0.5) / radius;
      const double x = dx * c - dy * s;
      const double y = dx * s + dy * c;
      auto* p = reinterpret_cast<uint8_t*>(&rgba[(static_cast<size_t>(py) * width + px) * 4]);
      if (inside(look.shape, x, y)) {
        const bool rim = !inside(look.shape, x * 1.12, y * 1.12);
        const Rgb col = rim ? look.rim : look.fill;
        // A light from the upper left.
        const double light = std::clamp(1.15 - 0.35 * (x - y), 0.6, 1.3);
        p[0] = static_cast<uint8_t>(std::min(255.0, col.r * light));
        p[1] = static_cast<uint8_t>(std::min(255.0, col.g * light));
        p[2] = static_cast<uint8_t>(std::min(255.0, col.b * light));
        p[3] = 255;
      } else if (std::hypot(px - sparkX, py - sparkY) < std::min(width, height) * 0.05) {
        p[0] = 255;
        p[1] = 255;
        p[2] = 220;
        p[3] = 255;
      }
    }
  }
  return rgba;
}

}  // namespace

std::string giftIconPng(int giftId) {
  constexpr int kIconPx = 64;
  const Look look = lookOf(giftId);
  const std::string rgba = drawFrame(look, kIconPx, kIconPx, 1.0, 0.0, -10);
  return pngOfPixels(kIconPx, kIconPx, rgba);
}

std::string superGiftGif(int giftId) {
  // 200 x 160 px, 12 frames a tenth of a second each: about the size the room shows at 0.8.
  constexpr int kWidth = 200;
  constexpr int kHeight = 160;
  constexpr int kFrames = 12;
  const Look look = lookOf(giftId);
  std::vector<std::string> frames;
  for (int f = 0; f < kFrames; ++f) {
    const double phase = 2 * std::numbers::pi * f / kFrames;
    frames.push_back(drawFrame(look, kWidth, kHeight, 0.85 + 0.15 * std::sin(phase), 0.25 * std::sin(phase), phase));
  }
  return gifFromFrames(kWidth, kHeight, frames, 10);
}

std::string superGiftArchive(int giftId) {
  return zipArchiveOf({{std::to_string(giftId) + ".gif", superGiftGif(giftId)},
                       {"info.txt", "loopback gift " + std::to_string(giftId) + "\n"}});
}

}  // namespace peers::world
