/*
 * Draws a seeded pattern and encodes it as PNG, JPEG or GIF bytes held in a std::string.
 * picturePixels() takes each pixel from pictureColorAt(), so a check against that function uses
 * the formula that drew the picture. PNG and JPEG go through stb_image_write, which delivers its
 * output to appendBytes(). GIF frames are cut to a fixed palette and packed by GifCodeWriter, all
 * in the gifFromFrames() that takes a list of delays.
 */
#include "peers/Pictures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace peers {

namespace {

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Low byte first, as GIF stores its numbers: 4000 (0x0FA0) becomes A0 0F. Bits above the sixteenth
// are dropped.
void put16(std::string& out, int v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

// LZW codes of 9 bits, least significant bit first, cut into sub-blocks of at most 255 bytes.
class GifCodeWriter {
 public:
  void code(int c) {
    // New codes go above the bits still waiting, at most 7, so no more than 16 are ever held. Code
    // 256 emits 00 and leaves a single 1 bit; code 5 after it makes 1 + (5 << 1) = 11 and emits
    // 0B.
    bits_ |= static_cast<uint32_t>(c) << count_;
    count_ += 9;
    while (count_ >= 8) {
      bytes_ += static_cast<char>(bits_ & 0xff);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::string finish() {
    // Call once, after the last code: leftover bits go out as a final byte padded with zeros. 300
    // bytes become a block of 255, a block of 45 and the zero length that ends the data.
    if (count_ > 0) bytes_ += static_cast<char>(bits_ & 0xff);
    std::string out;
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - at);
      out += static_cast<char>(n);
      out.append(bytes_, at, n);
    }
    out += '\0';
    return out;
  }

 private:
  std::string bytes_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

uint32_t pictureColorAt(const PictureSpec& spec, int x, int y) {
  // For 64 x 48 with seed 3 the side is 12 and the square starts at x = 111 % 53 = 5, y = 159 % 37
  // = 11. The max(1, ...) calls keep tiny pictures from dividing by zero; a 1 x 1 picture is all
  // square.
  const int side = std::max(1, std::min(spec.width, spec.height) / 4);
  const int sx = (spec.seed * 37) % std::max(1, spec.width - side + 1);
  const int sy = (spec.seed * 53) % std::max(1, spec.height - side + 1);
  if (x >= sx && x < sx + side && y >= sy && y < sy + side) return 0xF0F0F0;
  // Red and green reach at most 200 inside the picture, below the square's 240, so the two can be
  // told apart.
  const uint32_t r = static_cast<uint32_t>(x * 200 / std::max(1, spec.width - 1)) & 0xff;
  const uint32_t g = static_cast<uint32_t>(y * 200 / std::max(1, spec.height - 1)) & 0xff;
  const uint32_t b = static_cast<uint32_t>(40 + (spec.seed * 29) % 160);
  return (r << 16) | (g << 8) | b;
}

std::string picturePixels(const PictureSpec& spec) {
  std::string rgba(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 4, '\0');
  size_t at = 0;
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      const uint32_t c = pictureColorAt(spec, x, y);
      rgba[at++] = static_cast<char>(c >> 16);
      rgba[at++] = static_cast<char>((c >> 8) & 0xff);
      rgba[at++] = static_cast<char>(c & 0xff);
      rgba[at++] = static_cast<char>(0xff);
    }
  }
  return rgba;
}

std::string pngPicture(const PictureSpec& spec) { return pngOfPixels(spec.width, spec.height, picturePixels(spec)); }

std::string pngOfPixels(int width, int height, const std::string& rgba) {
  std::string out;
  stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string jpegPicture(const PictureSpec& spec, int quality) {
  const std::string rgba = picturePixels(spec);
  std::string out;
  // JPEG has no alpha, so the encoder ignores the fourth byte; being lossy, it gives back colours
  // only close to the pattern's.
  stbi_write_jpg_to_func(appendBytes, &out, spec.width, spec.height, 4, rgba.data(), quality);
  return out;
}

std::string gifPicture(const PictureSpec& spec, int frames, int delayCs) {
  std::vector<std::string> rgba;
  // A negative count would turn into a huge size_t here; as zero it gives a GIF without frames.
  rgba.reserve(static_cast<size_t>(std::max(frames, 0)));
  for (int f = 0; f < frames; ++f) rgba.push_back(picturePixels(PictureSpec{spec.width, spec.height, spec.seed + f}));
  return gifFromFrames(spec.width, spec.height, rgba, delayCs);
}

std::string gifFromFrames(int width, int height, const std::vector<std::string>& rgbaFrames, int delayCs) {
  return gifFromFrames(width, height, rgbaFrames, std::vector<int>(rgbaFrames.size(), delayCs));
}

// Every frame must hold at least width * height * 4 bytes, because the pixel loop indexes by the
// dimensions and not by the frame's size.
std::string gifFromFrames(int width, int height, const std::vector<std::string>& rgbaFrames,
                          const std::vector<int>& delaysCs) {
  constexpr int kClear = 256;
  constexpr int kEnd = 257;
  // Index 0 (black in the 3-3-2 palette) is the transparent one; opaque black takes index 1.
  constexpr int kTransparentIndex = 0;
  constexpr uint8_t kOpaqueFrom = 128;
  // With 9-bit codes and a clear code every 254 literals, the decoder's table never reaches 512
  // entries, so the code size never grows.
  constexpr int kLiteralsPerClear = 254;
  bool anyTransparent = false;
  for (const auto& frame : rgbaFrames) {
    // Starts at 3 to read alpha bytes only. One pixel under 128 in any frame switches the whole
    // GIF to transparent handling.
    for (size_t i = 3; i < frame.size(); i += 4) anyTransparent |= static_cast<uint8_t>(frame[i]) < kOpaqueFrom;
  }
  std::string out = "GIF89a";
  put16(out, width);
  put16(out, height);
  out += static_cast<char>(0xF7);  // global colour table of 256 entries
  out += '\0';                     // background index
  out += '\0';                     // aspect
  // The index is itself the colour: three bits red, three green, two blue, each stretched to
  // 0..255. Index 204 gives 218, 109, 0.
  for (int i = 0; i < 256; ++i) {
    out += static_cast<char>((i >> 5) * 255 / 7);
    out += static_cast<char>(((i >> 2) & 7) * 255 / 7);
    out += static_cast<char>((i & 3) * 255 / 3);
  }
  for (size_t f = 0; f < rgbaFrames.size(); ++f) {
    const std::string& frame = rgbaFrames[f];
    const int delayCs = f < delaysCs.size() ? delaysCs[f] : 0;
    out += "\x21\xF9\x04";
    // Disposal 2 (restore to background) with transparency, else none.
    out += static_cast<char>(anyTransparent ? 0x09 : 0x00);
    put16(out, delayCs);
    out += static_cast<char>(kTransparentIndex);
    // Zero bytes are appended as single chars, since appending a C string would stop at them.
    out += '\0';
    out += '\x2C';
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out += '\0';
    out += '\x08';  // minimum code size
    GifCodeWriter codes;
    // Starting at the limit makes the first code of each frame a clear code.
    int sinceClear = kLiteralsPerClear;
    for (int p = 0; p < width * height; ++p) {
      if (sinceClear == kLiteralsPerClear) {
        codes.code(kClear);
        sinceClear = 0;
      }
      const auto at = static_cast<size_t>(p) * 4;
      const auto r = static_cast<uint8_t>(frame[at]);
      const auto g = static_cast<uint8_t>(frame[at + 1]);
      const auto b = static_cast<uint8_t>(frame[at + 2]);
      const auto a = static_cast<uint8_t>(frame[at + 3]);
      // Keeps the top bits of each channel: 200, 100, 50 gives 192 + 12 + 0 = 204.
      int index = (r >> 5) << 5 | (g >> 5) << 2 | (b >> 6);
      if (anyTransparent && a < kOpaqueFrom) {
        index = kTransparentIndex;
      } else if (anyTransparent && index == kTransparentIndex) {
        index = 1;
      }
      codes.code(index);
      ++sinceClear;
    }
    codes.code(kEnd);
    out += codes.finish();
  }
  out += '\x3B';
  return out;
}

}  // namespace peers
