#pragma once

#include <cstdint>
#include <memory>

// Payload types the engine itself writes; media uses any type below 100.
enum EnumPayloadTypes : unsigned char {
  ePayloadCtrl = 103,     // control message of the media session
  ePayloadLostReq = 104,  // request to resend one media packet
};

// One RTP-shaped packet in a byte buffer: 12-byte header (sequence number, time stamp
// and SSRC little-endian; version bits written as 3), optional CSRC list and header
// extension (length in bytes), payload, and a pad-count byte when P is set. The header
// fields live only in the buffer; accessors read and write it at their offsets and never
// outside the buffer.
class CRtpDataFrame {
 public:
  static constexpr int kFixedHeader = 12;
  static constexpr int kMaxDatagram = 1560;
  static constexpr uint8_t kVersion3 = 0xC0;
  static constexpr uint8_t kFlagPad = 0x20;
  static constexpr uint8_t kFlagExtension = 0x10;
  static constexpr uint8_t kMarker = 0x80;

  // An owned buffer of n + 16 bytes holding an empty version-3 header.
  explicit CRtpDataFrame(int n);
  // Wraps bytes without copying; the payload length is total minus the header size
  // (0 when the header does not fit in total).
  CRtpDataFrame(const char* bytes, int capacity, int total);
  ~CRtpDataFrame();
  CRtpDataFrame(const CRtpDataFrame&) = delete;
  // Copies header and payload, growing this buffer when it is too small.
  CRtpDataFrame& operator=(const CRtpDataFrame& other);

  // 12 + 4*CC, plus 4 + extension length with X; -1 when the extension length is
  // negative or the header fields lie outside the buffer.
  int GetHeaderSize() const;
  // Header size plus payload length: the datagram length.
  int GetFrameDataLen() const;
  // Makes the capacity at least n, keeping header and payload.
  int MallocFrameBuff(int n);
  // Takes the first total bytes of the buffer as a received datagram: sets the payload
  // length and answers true when the header is at least 12 bytes, lies inside the
  // datagram and leaves at least one payload byte.
  bool ParseDatagram(int total);

  void SetExtendMark(bool on);
  bool GetExtendMark() const;
  void SetExtProfile(short profile);
  short GetExtProfile() const;
  void SetExtProLen(short length);
  short GetExtProLen() const;
  void SetMarker(bool on);
  bool GetMarker() const;
  void SetPayloadType(EnumPayloadTypes type);
  int GetPayloadType() const;
  void SetFillMark(bool on);
  bool GetFillMark() const;
  // The pad-count byte (last payload byte) when P is set, else 0.
  int GetExDataLen() const;
  int GetCsrcCount() const;

  uint16_t GetSequenceNumber() const;
  void SetSequenceNumber(uint16_t sequence);
  uint32_t GetTimeStamp() const;
  void SetTimeStamp(uint32_t stamp);
  uint32_t GetSSRC() const;
  void SetSSRC(uint32_t ssrc);

  uint16_t GetPayloadLength() const { return payloadLength_; }
  void SetPayloadLength(uint16_t length) { payloadLength_ = length; }
  // Start of the payload, or null when the header is unreadable.
  char* GetPayload();
  const char* GetPayload() const;
  char* GetBuffer() { return buffer_; }
  const char* GetBuffer() const { return buffer_; }
  int GetCapacity() const { return capacity_; }

 private:
  bool Fits(int64_t offset, int64_t size) const { return offset >= 0 && size >= 0 && offset + size <= capacity_; }
  int ExtensionOffset() const { return kFixedHeader + 4 * GetCsrcCount(); }
  uint32_t ReadLE(int offset, int size) const;
  void WriteLE(int offset, int size, uint32_t value);
  void SetFlag(int offset, uint8_t flag, bool on);

  uint16_t payloadLength_ = 0;
  int32_t capacity_ = 0;
  char* buffer_ = nullptr;
  std::unique_ptr<char[]> owned_;
};
