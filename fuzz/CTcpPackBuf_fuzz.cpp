// Feeds arbitrary bytes, cut into arbitrary chunks, to the room frame scanner.
// The scanner must never read out of bounds, never hand out a body larger than
// a frame can carry, and never hold a whole largest frame's worth of bytes
// after it has answered that no frame is complete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/CTcpPackBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char kKey[] = "3F9A2C6E-B41D-4E85-A0C3-D92B7E16";
  CTcpPackBuf buf;
  // The first byte picks the key state: none, AES-128 or AES-256.
  if (data[0] % 3 != 0) buf.SetEncryptKey(kKey, data[0] % 3 == 1 ? 16 : 32);
  size_t pos = 1;
  while (pos < size) {
    // Two bytes of length, then that many bytes of stream (up to what is left).
    size_t chunk = data[pos];
    if (pos + 1 < size) chunk = chunk * 256 + data[pos + 1];
    pos += 2;
    if (pos >= size) break;
    if (chunk == 0) chunk = 1;
    if (chunk > size - pos) chunk = size - pos;
    buf.AppendRecvData(reinterpret_cast<const char*>(data + pos), static_cast<unsigned short>(chunk));
    pos += chunk;
    char out[2048];
    unsigned short len = 0, counter = 0;
    while (buf.UnPack(out, sizeof out, len, counter)) {
      if (len > CTcpPackBuf::kMaxPackLen) abort();
    }
    if (buf.GetRecvDataLen() >= CTcpPackBuf::kMaxFrameLen) abort();
  }
  return 0;
}
