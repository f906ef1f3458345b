/*
 * Builds and parses control packets: an RTP-like header with an extension, then a record that is
 * plain or enciphered in 16-byte blocks and followed by a pad count. The two readers tell these
 * apart differently: Read goes by the profile, where 0 means enciphered, and ReadAsClient goes by
 * the pad bit. Write sets the pad bit exactly when it enciphers, so its packets suit ReadAsClient
 * under any profile. All of them use the one cipher keyed in the constructor.
 */
#include "peers/media/ControlCodec.h"

#include <cstring>

#include "foundation/IEncrypt.h"

namespace peers {

namespace {

// Writes 16 bytes, multi-byte values low byte first, with the ssrc and the extension length zero.
// The first byte is 0xD0, or 0xF0 with padding; its 0x10 bit marks the extension that both readers
// require.
void PutHeader(std::vector<uint8_t>& d, bool pad, uint16_t seq, uint32_t ts, int16_t profile) {
  d.push_back(static_cast<uint8_t>(0xD0 | (pad ? 0x20 : 0)));
  d.push_back(ControlCodec::kPayloadType);
  d.push_back(static_cast<uint8_t>(seq));
  d.push_back(static_cast<uint8_t>(seq >> 8));
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(ts >> (8 * i)));
  for (int i = 0; i < 4; ++i) d.push_back(0);
  const auto p = static_cast<uint16_t>(profile);
  d.push_back(static_cast<uint8_t>(p));
  d.push_back(static_cast<uint8_t>(p >> 8));
  d.push_back(0);
  d.push_back(0);
}

}  // namespace

ControlCodec::ControlCodec(const std::string& controlKey) : cipher_(CreateEncrypt()) {
  // Only the first 16 bytes of the key are used. A shorter or refused key gives up the cipher,
  // which is why the other methods test cipher_ before using it.
  if (cipher_ && (controlKey.size() < 16 || !cipher_->SetEncryptKey(controlKey.data(), 16))) ReleasEncrypt(cipher_);
}

ControlCodec::~ControlCodec() { ReleasEncrypt(cipher_); }

std::optional<ControlCodec::Header> ControlCodec::ReadHeader(const uint8_t* d, size_t n) {
  if (d == nullptr || n < 12) return std::nullopt;
  Header h;
  h.pad = d[0] & 0x20;
  h.extension = d[0] & 0x10;
  h.payloadType = d[1] & 0x7F;
  h.seq = static_cast<uint16_t>(d[2] | d[3] << 8);
  // The top byte is cast before its shift, because shifting a value of 0x80 or more by 24 would
  // overflow int.
  h.ts = static_cast<uint32_t>(d[4] | d[5] << 8 | d[6] << 16) | static_cast<uint32_t>(d[7]) << 24;
  h.ssrc = static_cast<uint32_t>(d[8] | d[9] << 8 | d[10] << 16) | static_cast<uint32_t>(d[11]) << 24;
  // The low four bits count 4-byte entries after the fixed 12 bytes: a count of 2 makes 20.
  size_t size = 12 + 4 * static_cast<size_t>(d[0] & 0x0F);
  if (h.extension) {
    if (size + 4 > n) return std::nullopt;
    h.profile = static_cast<int16_t>(d[size] | d[size + 1] << 8);
    const auto extLength = static_cast<int16_t>(d[size + 2] | d[size + 3] << 8);
    if (extLength < 0) return std::nullopt;
    // The extension length is added as bytes, whereas standard RTP counts 32-bit words.
    size += 4 + static_cast<size_t>(extLength);
  }
  if (size > n) return std::nullopt;
  h.size = static_cast<int>(size);
  return h;
}

std::optional<ControlCodec::Packet> ControlCodec::Read(const uint8_t* d, size_t n) {
  auto h = ReadHeader(d, n);
  if (!h || h->payloadType != ControlCodec::kPayloadType || !h->extension) return std::nullopt;
  Packet p;
  p.seq = h->seq;
  p.ts = h->ts;
  p.profile = h->profile;
  p.pad = h->pad;
  const uint8_t* body = d + h->size;
  size_t length = n - static_cast<size_t>(h->size);
  size_t padCount = 0;
  if (h->pad) {
    if (length == 0) return std::nullopt;
    // The last byte is the pad count and does not count itself. With a 17-byte body ending in 6,
    // 16 bytes remain and 10 of them are payload.
    padCount = body[length - 1];
    --length;
  }
  if (h->profile != 0) {
    if (padCount > length) return std::nullopt;
    p.payload.assign(body, body + length - padCount);
    return p;
  }
  // Enciphered: whole 16-byte blocks only.
  if (!cipher_ || length == 0 || length % 16 != 0 || length > 1536) return std::nullopt;
  std::vector<uint8_t> plain(length);
  unsigned short outLength = static_cast<unsigned short>(length);
  if (!cipher_->Decrypt(0, reinterpret_cast<const char*>(body), static_cast<unsigned short>(length),
                        reinterpret_cast<char*>(plain.data()), outLength)) {
    return std::nullopt;
  }
  // The padding lies inside the deciphered blocks, so it can be cut off only after decryption.
  if (padCount > length) return std::nullopt;
  plain.resize(length - padCount);
  p.enciphered = true;
  p.payload = std::move(plain);
  return p;
}

std::optional<ControlCodec::Packet> ControlCodec::ReadAsClient(const uint8_t* d, size_t n) {
  auto h = ReadHeader(d, n);
  if (!h || h->payloadType != ControlCodec::kPayloadType || !h->extension) return std::nullopt;
  Packet p;
  p.seq = h->seq;
  p.ts = h->ts;
  p.profile = h->profile;
  p.pad = h->pad;
  const uint8_t* body = d + h->size;
  const size_t length = n - static_cast<size_t>(h->size);
  if (!h->pad) {
    p.payload.assign(body, body + length);
    return p;
  }
  // At least one block plus the count byte, so valid lengths are 17, 33, 49 and so on.
  if (length < 17 || (length - 1) % 16 != 0 || !cipher_) return std::nullopt;
  const size_t sealed = length - 1;
  const size_t padCount = body[sealed];
  if (padCount > sealed) return std::nullopt;
  std::vector<uint8_t> plain(sealed);
  unsigned short outLength = static_cast<unsigned short>(sealed);
  if (!cipher_->Decrypt(0, reinterpret_cast<const char*>(body), static_cast<unsigned short>(sealed),
                        reinterpret_cast<char*>(plain.data()), outLength)) {
    return std::nullopt;
  }
  plain.resize(sealed - padCount);
  p.enciphered = true;
  p.payload = std::move(plain);
  return p;
}

std::vector<uint8_t> ControlCodec::Write(uint16_t seq, uint32_t ts, int16_t profile, const std::vector<uint8_t>& record,
                                         bool encipher) {
  std::vector<uint8_t> d;
  // Without a cipher the record goes out plain even if enciphering was asked for; the clear pad
  // bit tells ReadAsClient so.
  if (!encipher || !cipher_) {
    PutHeader(d, false, seq, ts, profile);
    d.insert(d.end(), record.begin(), record.end());
    return d;
  }
  PutHeader(d, true, seq, ts, profile);
  // One block more than the record leaves room for the padding.
  std::vector<uint8_t> sealed(record.size() + 16);
  unsigned short outLength = static_cast<unsigned short>(sealed.size());
  if (!cipher_->Encrypt(0, reinterpret_cast<const char*>(record.data()), static_cast<unsigned short>(record.size()),
                        reinterpret_cast<char*>(sealed.data()), outLength)) {
    // An empty result means the cipher failed; a written packet has at least its 16 header bytes.
    return {};
  }
  d.insert(d.end(), sealed.begin(), sealed.begin() + outLength);
  // A 10-byte record sealed to 16 bytes is followed by 6, the count the readers take off.
  d.push_back(static_cast<uint8_t>(outLength - record.size()));
  return d;
}

// Makes an 18-byte packet. Its profile 2 and clear pad bit make both readers take the two bytes as
// plain.
std::vector<uint8_t> ControlCodec::Echo(uint16_t seq, uint32_t ts) {
  std::vector<uint8_t> d;
  PutHeader(d, false, seq, ts, 2);
  d.push_back(0x45);
  d.push_back(0x43);
  return d;
}

}  // namespace peers
