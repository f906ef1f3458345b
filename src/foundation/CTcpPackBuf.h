#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/CSafeQuence.h"
#include "foundation/IEncrypt.h"

// Frames of the room signalling TCP connection:
//
//   03 02 01 | 01 | u16 counter | u8 type | u16 N | u16 pad | N bytes | 06 05 04
//
// (little-endian; 14 + N bytes). The N bytes are the plain body (u16 message id
// and a record's fields) enciphered with AES-ECB, the last block zero-filled;
// pad = N - plain length.
//
// Pack runs on the sending thread; AppendRecvData and UnPack on the socket's
// serial queue; SetEncryptKey on any thread. The cipher is the only thing they
// share and one lock keeps a key change apart from its uses.
class CTcpPackBuf {
 public:
  struct STRU_TCP_BUFF_INFO {
    std::unique_ptr<char[]> pBuff;
    int nBuffSize = 0;
  };

  static constexpr unsigned char kHead[3] = {0x03, 0x02, 0x01};
  static constexpr unsigned char kTail[3] = {0x06, 0x05, 0x04};
  static constexpr unsigned char kVersion = 1;
  static constexpr unsigned char kSendEncryptType = 1;
  static constexpr unsigned char kMaxEncryptType = 2;
  static constexpr int kFrameOverhead = 14;
  static constexpr int kMaxPackLen = 2048;                // largest N, and the size of packet buffers
  static constexpr int kMaxPlainLen = kMaxPackLen - 100;  // 1948
  static constexpr int kMaxPad = 32;
  static constexpr int kMaxFrameLen = kMaxPackLen + kFrameOverhead;  // 2062
  static constexpr int m_nPackCacheSize = 200;                       // receive buffers the pool keeps

  CTcpPackBuf();
  ~CTcpPackBuf();
  CTcpPackBuf(const CTcpPackBuf&) = delete;
  CTcpPackBuf& operator=(const CTcpPackBuf&) = delete;

  // Keys (or re-keys) this connection's cipher. False only when no cipher
  // could be made; a refused key length leaves the cipher unkeyed.
  bool SetEncryptKey(const char* key, int keyLen);

  // Frames the plain body `in` into `out`. Returns the frame length, or 0 for
  // no key, inLen > outCap, a body over 1948 bytes, or an `out` too small for
  // the frame (the counter has advanced in that last case).
  int Pack(const char* in, unsigned short inLen, char* out, unsigned short outCap, unsigned char encType);

  // Adds received bytes behind those held. False for no bytes or when no
  // buffer could be had (the held bytes are then dropped).
  bool AppendRecvData(const char* data, unsigned short len);

  // Takes the first valid frame out of the held bytes and deciphers it into
  // `out`: true with the body length and the frame's counter. Call it again
  // until it answers false. Bytes before the frame go with it. A frame that
  // cannot be deciphered (no key, `out` too small, pad beyond its bytes) is
  // dropped and the scan goes on. When no frame is complete, only the bytes
  // that could still begin one are kept (fewer than one largest frame), so a
  // stream without frames cannot grow the buffer.
  bool UnPack(char* out, unsigned short outCap, unsigned short& outLen, unsigned short& counter);

  // Bytes held and not yet framed.
  int GetRecvDataLen() const { return m_nRecvDataLen; }

  // The process-wide pool of receive buffers (at least 2048 bytes each, at
  // most 200 kept). MallocRecvBuff answers null when memory runs out.
  static std::unique_ptr<STRU_TCP_BUFF_INFO> MallocRecvBuff(int len);
  static void ReleaseRecvBuff(std::unique_ptr<STRU_TCP_BUFF_INFO>& buff);
  static int PooledRecvBuffCount();

 private:
  struct EncryptDeleter {
    void operator()(IEncrypt* cipher) const { ReleasEncrypt(cipher); }
  };

  // Outcome of looking for a frame at one position of the held bytes.
  enum class Candidate { kFrame, kInvalid, kIncomplete };
  Candidate Examine(int start, int& packLen) const;
  void DropFront(int count);
  void KeepPossibleFrameStart();

  std::unique_ptr<STRU_TCP_BUFF_INFO> m_pTcpRecvBuff;
  int m_nRecvDataLen = 0;
  std::atomic<uint16_t> m_wSendTimestamp;
  std::unique_ptr<IEncrypt, EncryptDeleter> m_pEncrypt;
  std::mutex m_oKeyLock;
};
