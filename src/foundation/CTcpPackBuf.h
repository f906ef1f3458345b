#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "foundation/AesEcbBlocks.h"
#include "foundation/CSafeQuence.h"
#include "platform/Mutex.h"

// Frames of the room signalling TCP connection:
//
//   03 02 01 | 01 | u16 counter | u8 type | u16 N | u16 pad | N bytes | 06 05 04
//
// (little-endian; 14 + N bytes). The N bytes are the plain body (u16 message id
// and a record's fields) enciphered with AES-ECB, the last block zero-filled;
// pad = N - plain length.
//
// Threads: Pack calls must not overlap one another (the TCP client sends under
// its lock); AppendRecvData, UnPack and UnPackFrom must not overlap one another
// (the socket's serial queue); SetEncryptKey may come from any thread. Each
// direction has a cipher of its own that only its side touches, so neither
// takes a lock per frame: SetEncryptKey stores the key under the key lock and
// bumps a generation, and a side re-keys its cipher (under the lock) before
// the first frame it handles after a change.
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
  static constexpr int kBodyOffset = 11;                  // where the enciphered body starts in a frame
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
  // the frame (the counter has advanced in that last case). A body already
  // placed at out + kBodyOffset is enciphered where it lies.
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

  // UnPack straight from `data`, the bytes just read: while nothing is held, a
  // whole frame at the front of `data` is deciphered from where it lies and
  // `data` moves past it, so a read of whole frames is never copied. Bytes
  // that do not begin with a whole frame are appended to the held ones, `data`
  // is emptied and the call goes on as UnPack. Call it until it answers false.
  bool UnPackFrom(std::span<const char>& data, char* out, unsigned short outCap, unsigned short& outLen,
                  unsigned short& counter);

  // Bytes held and not yet framed.
  int GetRecvDataLen() const { return m_nRecvDataLen; }

  // The process-wide pool of receive buffers (at least 2048 bytes each, at
  // most 200 kept). MallocRecvBuff answers null when memory runs out.
  static std::unique_ptr<STRU_TCP_BUFF_INFO> MallocRecvBuff(int len);
  static void ReleaseRecvBuff(std::unique_ptr<STRU_TCP_BUFF_INFO>& buff);
  static int PooledRecvBuffCount();

 private:
  // Outcome of looking for a frame at the start of some bytes.
  enum class Candidate { kFrame, kInvalid, kIncomplete };
  static Candidate Examine(const char* p, int avail, int& packLen);
  Candidate ExamineHeld(int start, int& packLen) const;
  // Deciphers the whole frame at `frame` into `out`: false for a frame that cannot be
  // deciphered (no key, `out` too small, pad beyond its bytes).
  bool DecipherFrame(const char* frame, int packLen, char* out, unsigned short outCap, unsigned short& outLen,
                     unsigned short& counter);
  bool AppendAll(std::span<const char> data);
  void DropFront(int count);
  void KeepPossibleFrameStart();

  // Brings one side's cipher to the newest key; the key lock is taken only when the key changed.
  void TakeNewestKey(AesEcbBlocks& cipher, uint32_t& keyedGeneration) {
    if (m_keyGeneration.load(std::memory_order_acquire) != keyedGeneration) Rekey(cipher, keyedGeneration);
  }
  void Rekey(AesEcbBlocks& cipher, uint32_t& keyedGeneration);

  std::unique_ptr<STRU_TCP_BUFF_INFO> m_pTcpRecvBuff;
  int m_nRecvDataLen = 0;
  // Sending side (Pack) only.
  uint16_t m_wSendTimestamp;
  AesEcbBlocks m_sendCipher{AesEcbBlocks::Direction::kEncipher};
  uint32_t m_sendKeyGeneration = 0;
  // Receiving side (AppendRecvData, UnPack, UnPackFrom) only.
  AesEcbBlocks m_recvCipher{AesEcbBlocks::Direction::kDecipher};
  uint32_t m_recvKeyGeneration = 0;
  // The key as last set; generation 0 means none yet.
  static constexpr int kMaxKeyLen = 32;
  platform::Mutex m_oKeyLock;
  std::array<unsigned char, kMaxKeyLen> m_key GUARDED_BY(m_oKeyLock){};
  int m_keyLen GUARDED_BY(m_oKeyLock) = 0;
  std::atomic<uint32_t> m_keyGeneration{0};
};
