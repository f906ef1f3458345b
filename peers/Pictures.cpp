#include "peers/Pictures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace peers {

namespace {

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

void put16(std::string& out, int v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

// LZW codes of 9 bits, least significant bit first, cut into sub-blocks of at most 255 bytes.
class GifCodeWriter {
 public:
  void code(int c) {
    bits_ |= static_cast<uint32_t>(c) << count_;
    count_ += 9;
    while (count_ >= 8) {
      bytes_ += static_cast<char>(bits_ & 0xff);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::string finish() {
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
  const int side = std::max(1, std::min(spec.width, spec.height) / 4);
  const int sx = (spec.seed * 37) % std::max(1, spec.width - side + 1);
  const int sy = (spec.seed * 53) % std::max(1, spec.height - side + 1);
  if (x >= sx && x < sx + side && y >= sy && y < sy + side) return 0xF0F0F0;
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

std::string pngPicture(const PictureSpec& spec) {
  const std::string rgba = picturePixels(spec);
  std::string out;
  stbi_write_png_to_func(appendBytes, &out, spec.width, spec.height, 4, rgba.data(), spec.width * 4);
  return out;
}

std::string pngOfPixels(int width, int height, const std::string& rgba) {
  std::string out;
  stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string jpegPicture(const PictureSpec& spec, int quality) {
  const std::string rgba = picturePixels(spec);
  std::string out;
  stbi_write_jpg_to_func(appendBytes, &out, spec.width, spec.height, 4, rgba.data(), quality);
  return out;
}

std::string gifPicture(const PictureSpec& spec, int frames, int delayCs) {
  constexpr int kClear = 256;
  constexpr int kEnd = 257;
  // With 9-bit codes and a clear code every 254 literals, the decoder's table never reaches 512
  // entries, so the code size never grows.
  constexpr int kLiteralsPerClear = 254;
  std::string out = "GIF89a";
  put16(out, spec.width);
  put16(out, spec.height);
  out += static_cast<char>(0xF7);  // global colour table of 256 entries
  out += '\0';                     // background index
  out += '\0';                     // aspect
  for (int i = 0; i < 256; ++i) {
    out += static_cast<char>((i >> 5) * 255 / 7);
    out += static_cast<char>(((i >> 2) & 7) * 255 / 7);
    out += static_cast<char>((i & 3) * 255 / 3);
  }
  for (int f = 0; f < frames; ++f) {
    out += "\x21\xF9\x04";
    out += '\0';  // no disposal, no transparency
    put16(out, delayCs);
    out += '\0';
    out += '\0';
    out += '\x2C';
    put16(out, 0);
    put16(out, 0);
    put16(out, spec.width);
    put16(out, spec.height);
    out += '\0';
    out += '\x08';  // minimum code size
    const PictureSpec frame{spec.width, spec.height, spec.seed + f};
    GifCodeWriter codes;
    int sinceClear = kLiteralsPerClear;
    for (int y = 0; y < spec.height; ++y) {
      for (int x = 0; x < spec.width; ++x) {
        if (sinceClear == kLiteralsPerClear) {
          codes.code(kClear);
          sinceClear = 0;
        }
        const uint32_t c = pictureColorAt(frame, x, y);
        codes.code(static_cast<int>(((c >> 21) & 7) << 5 | ((c >> 13) & 7) << 2 | ((c >> 6) & 3)));
        ++sinceClear;
      }
    }
    codes.code(kEnd);
    out += codes.finish();
  }
  out += '\x3B';
  return out;
}

}  // namespace peers
