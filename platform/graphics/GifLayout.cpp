#include "platform/graphics/GifLayout.h"

#include <algorithm>
#include <cstring>

namespace platform::graphics {

namespace {

constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kHasColorTable = 0x80;
constexpr uint8_t kDisposalBits = 0x1C;
constexpr int kDisposalShift = 2;
constexpr int kRestorePrevious = 3;
constexpr int kRestoreBackground = 2;
constexpr int kMaxLzwCodeSize = 12;

// Reads like stb_image's context: past the end every byte reads as 0 and skips stop at the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint8_t get8() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  int get16le() {
    const int low = get8();
    return low | (get8() << 8);
  }
  void skip(size_t n) { at_ = std::min(bytes_.size(), at_ + n); }
  void skipSubBlocks() {
    while (const uint8_t len = get8()) skip(len);
  }
  [[nodiscard]] size_t offset() const { return at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

size_t paletteBytes(uint8_t flags) { return size_t{3} * (size_t{2} << (flags & 7)); }

}  // namespace

std::optional<GifLayout> GifLayout::of(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF8", 4) != 0 || (bytes[4] != '7' && bytes[4] != '9') ||
      bytes[5] != 'a') {
    return std::nullopt;
  }
  Reader in(bytes);
  in.skip(6);
  GifLayout layout;
  layout.width = in.get16le();
  layout.height = in.get16le();
  const uint8_t flags = in.get8();
  in.skip(2);  // background index, aspect
  if (flags & kHasColorTable) in.skip(paletteBytes(flags));
  for (;;) {
    const uint8_t tag = in.get8();
    if (tag == kImageDescriptor) {
      in.skip(8);  // left, top, width, height
      const uint8_t local = in.get8();
      if (local & kHasColorTable) {
        in.skip(paletteBytes(local));
      } else if (!(flags & kHasColorTable)) {
        return layout;  // no palette: the decoder stops here
      }
      ++layout.frames;
      if (in.get8() > kMaxLzwCodeSize) return layout;
      in.skipSubBlocks();
    } else if (tag == kExtension) {
      if (in.get8() == kGraphicControl) {
        const uint8_t len = in.get8();
        if (len != 4) {
          in.skip(len);  // and the next byte is read as a block tag, as the decoder does
          continue;
        }
        if (in.offset() < bytes.size() &&
            ((bytes[in.offset()] & kDisposalBits) >> kDisposalShift) == kRestorePrevious) {
          layout.restorePreviousFlags.push_back(in.offset());
        }
        in.skip(4);
      }
      in.skipSubBlocks();
    } else {
      return layout;  // the trailer, or a block the decoder does not know
    }
  }
}

std::vector<uint8_t> withoutRestorePrevious(std::span<const uint8_t> bytes, const GifLayout& layout) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  for (size_t at : layout.restorePreviousFlags) {
    copy[at] = static_cast<uint8_t>((copy[at] & ~kDisposalBits) | (kRestoreBackground << kDisposalShift));
  }
  return copy;
}

}  // namespace platform::graphics
