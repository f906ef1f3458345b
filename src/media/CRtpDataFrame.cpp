/*
 * Reads and writes packet headers in place, in a buffer that the object either allocates or
 * borrows from its caller. Header fields go through bounds-checked helpers, so a field outside the
 * capacity reads as 0 and a write to it is dropped. The header size is worked out anew from the
 * CSRC count, the X bit and the extension length, so these must be set before the payload is
 * located. Only the payload length is kept outside the buffer, and ParseDatagram derives it from
 * the received size.
 */
#include "media/CRtpDataFrame.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kSeqOffset = 2;
constexpr int kStampOffset = 4;
constexpr int kSsrcOffset = 8;
// Room beyond the requested size: a frame made for 1560 bytes has a capacity of 1576.
constexpr int kSlack = 16;
}  // namespace

CRtpDataFrame::CRtpDataFrame(int n) {
  capacity_ = std::max(n, 0) + kSlack;
  // The array starts zeroed, so apart from the version bits every header field begins as 0.
  owned_ = std::make_unique<char[]>(static_cast<size_t>(capacity_));
  buffer_ = owned_.get();
  buffer_[0] = static_cast<char>(kVersion3);
}

// The const is cast away and the bytes are borrowed: setters write straight into them, and they
// must outlive this object.
CRtpDataFrame::CRtpDataFrame(const char* bytes, int capacity, int total)
    : capacity_(bytes ? std::max(capacity, 0) : 0), buffer_(const_cast<char*>(bytes)) {
  ParseDatagram(std::min(total, capacity_));
}

CRtpDataFrame::~CRtpDataFrame() { capacity_ = 0; }

CRtpDataFrame& CRtpDataFrame::operator=(const CRtpDataFrame& other) {
  if (this == &other) return *this;
  // The copied length is limited to what the source buffer holds, because its payload length can
  // be set freely.
  int length = std::clamp(other.GetFrameDataLen(), 0, other.capacity_);
  // A borrowed buffer that is large enough is overwritten in place; otherwise this object switches
  // to one of its own.
  if (capacity_ < length) {
    owned_ = std::make_unique<char[]>(static_cast<size_t>(other.capacity_));
    buffer_ = owned_.get();
    capacity_ = other.capacity_;
  }
  if (length > 0) std::memcpy(buffer_, other.buffer_, static_cast<size_t>(length));
  payloadLength_ = length > 0 ? other.payloadLength_ : 0;
  return *this;
}

int CRtpDataFrame::GetHeaderSize() const {
  if (!Fits(0, kFixedHeader)) return -1;
  int64_t size = ExtensionOffset();
  if (GetExtendMark()) {
    if (!Fits(size, 4)) return -1;
    // The length is read as signed, so 0xFFFF becomes -1 and is refused. With two CSRC entries and
    // an extension of 8 bytes the size is 12 + 8 + 4 + 8 = 32.
    int64_t extension = static_cast<int16_t>(ReadLE(static_cast<int>(size) + 2, 2));
    if (extension < 0) return -1;
    size += 4 + extension;
  }
  return static_cast<int>(size);
}

int CRtpDataFrame::GetFrameDataLen() const {
  int header = GetHeaderSize();
  return header < 0 ? 0 : header + payloadLength_;
}

int CRtpDataFrame::MallocFrameBuff(int n) {
  if (n <= capacity_) return 1;
  auto bigger = std::make_unique<char[]>(static_cast<size_t>(n));
  // The old bytes are copied before owned_ is replaced, since buffer_ may point into the array
  // that the assignment frees.
  if (capacity_ > 0) std::memcpy(bigger.get(), buffer_, static_cast<size_t>(capacity_));
  owned_ = std::move(bigger);
  buffer_ = owned_.get();
  capacity_ = n;
  return 1;
}

bool CRtpDataFrame::ParseDatagram(int total) {
  payloadLength_ = 0;
  if (total < kFixedHeader || total > capacity_) return false;
  int64_t header = GetHeaderSize();
  // A 49-byte datagram with a 16-byte header leaves 33 payload bytes; a header reaching past the
  // datagram gives a negative number and is refused.
  int64_t payload = int64_t{total} - header;
  if (header < kFixedHeader || payload < 1 || payload > UINT16_MAX) return false;
  payloadLength_ = static_cast<uint16_t>(payload);
  return true;
}

uint32_t CRtpDataFrame::ReadLE(int offset, int size) const {
  if (!Fits(offset, size)) return 0;
  uint32_t value = 0;
  // Starts at the highest byte, so the bytes 34 12 (hex) read as 0x1234 whatever the byte order of
  // the machine.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(buffer_[offset + i]);
  return value;
}

void CRtpDataFrame::WriteLE(int offset, int size, uint32_t value) {
  if (!Fits(offset, size)) return;
  for (int i = 0; i < size; ++i, value >>= 8) buffer_[offset + i] = static_cast<char>(value & 0xFF);
}

void CRtpDataFrame::SetFlag(int offset, uint8_t flag, bool on) {
  if (!Fits(offset, 1)) return;
  auto byte = static_cast<uint8_t>(buffer_[offset]);
  buffer_[offset] = static_cast<char>(on ? (byte | flag) : (byte & ~flag));
}

void CRtpDataFrame::SetExtendMark(bool on) { SetFlag(0, kFlagExtension, on); }
bool CRtpDataFrame::GetExtendMark() const { return ReadLE(0, 1) & kFlagExtension; }
void CRtpDataFrame::SetExtProfile(short profile) { WriteLE(ExtensionOffset(), 2, static_cast<uint16_t>(profile)); }
short CRtpDataFrame::GetExtProfile() const { return static_cast<short>(ReadLE(ExtensionOffset(), 2)); }
void CRtpDataFrame::SetExtProLen(short length) { WriteLE(ExtensionOffset() + 2, 2, static_cast<uint16_t>(length)); }
short CRtpDataFrame::GetExtProLen() const { return static_cast<short>(ReadLE(ExtensionOffset() + 2, 2)); }
void CRtpDataFrame::SetMarker(bool on) { SetFlag(1, kMarker, on); }
bool CRtpDataFrame::GetMarker() const { return ReadLE(1, 1) & kMarker; }
int CRtpDataFrame::GetPayloadType() const { return static_cast<int>(ReadLE(1, 1) & 0x7F); }
void CRtpDataFrame::SetFillMark(bool on) { SetFlag(0, kFlagPad, on); }
bool CRtpDataFrame::GetFillMark() const { return ReadLE(0, 1) & kFlagPad; }
int CRtpDataFrame::GetCsrcCount() const { return static_cast<int>(ReadLE(0, 1) & 0x0F); }

void CRtpDataFrame::SetPayloadType(EnumPayloadTypes type) {
  if (!Fits(1, 1)) return;
  auto byte = static_cast<uint8_t>(buffer_[1]);
  // The marker shares this byte with the type, so its bit is carried over.
  buffer_[1] = static_cast<char>((byte & kMarker) | (static_cast<uint8_t>(type) & 0x7F));
}

int CRtpDataFrame::GetExDataLen() const {
  if (!GetFillMark() || payloadLength_ == 0) return 0;
  int header = GetHeaderSize();
  if (header < 0) return 0;
  return static_cast<int>(ReadLE(header + payloadLength_ - 1, 1));
}

uint16_t CRtpDataFrame::GetSequenceNumber() const { return static_cast<uint16_t>(ReadLE(kSeqOffset, 2)); }
void CRtpDataFrame::SetSequenceNumber(uint16_t sequence) { WriteLE(kSeqOffset, 2, sequence); }
uint32_t CRtpDataFrame::GetTimeStamp() const { return ReadLE(kStampOffset, 4); }
void CRtpDataFrame::SetTimeStamp(uint32_t stamp) { WriteLE(kStampOffset, 4, stamp); }
uint32_t CRtpDataFrame::GetSSRC() const { return ReadLE(kSsrcOffset, 4); }
void CRtpDataFrame::SetSSRC(uint32_t ssrc) { WriteLE(kSsrcOffset, 4, ssrc); }

char* CRtpDataFrame::GetPayload() {
  int header = GetHeaderSize();
  // GetHeaderSize checks the extension's length field but not that its body fits, hence the test
  // against the capacity.
  return header < 0 || header > capacity_ ? nullptr : buffer_ + header;
}

const char* CRtpDataFrame::GetPayload() const { return const_cast<CRtpDataFrame*>(this)->GetPayload(); }
