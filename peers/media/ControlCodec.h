#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IEncrypt;

namespace peers {

// The media server's side of the engine's control datagrams (payload type 103): a 16-byte
// header with the extension mark, whose profile says 0 no echo wanted, 1 echo wanted,
// 2 this is an echo; P marks a trailing pad-count byte.
class ControlCodec {
 public:
  static constexpr int kPayloadType = 103;

  // Keys the cipher with the first 16 characters of the control key (never logged).
  explicit ControlCodec(const std::string& controlKey);
  ~ControlCodec();
  ControlCodec(const ControlCodec&) = delete;
  ControlCodec& operator=(const ControlCodec&) = delete;

  struct Packet {
    uint16_t seq = 0;
    uint32_t ts = 0;
    int16_t profile = 0;
    bool pad = false;
    bool enciphered = false;
    std::vector<uint8_t> payload;  // the record: plain, or deciphered with padding trimmed
  };

  // Header fields of any datagram: payload type and header size; nothing when malformed.
  struct Header {
    int payloadType = 0;
    bool pad = false;
    bool extension = false;
    int16_t profile = 0;
    int size = 0;
    uint16_t seq = 0;
    uint32_t ts = 0;
    uint32_t ssrc = 0;
  };
  static std::optional<Header> ReadHeader(const uint8_t* data, size_t length);

  // A client's control datagram: profile 1 travels plain; profile 0 is enciphered (with P
  // the last byte counts the padding, without P the record ignores the zero fill).
  std::optional<Packet> Read(const uint8_t* data, size_t length);
  // A control datagram as the client reads it: with P enciphered (the last byte counts the
  // padding), without P plain.
  std::optional<Packet> ReadAsClient(const uint8_t* data, size_t length);

  // A control datagram with profile 0 or 1: plain without P, or enciphered with P.
  std::vector<uint8_t> Write(uint16_t seq, uint32_t ts, int16_t profile, const std::vector<uint8_t>& record,
                             bool encipher);
  // The echo of a datagram that asked for one.
  static std::vector<uint8_t> Echo(uint16_t seq, uint32_t ts);

 private:
  IEncrypt* cipher_ = nullptr;
};

}  // namespace peers
