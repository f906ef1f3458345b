#include "foundation/CTcpPackBuf.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <random>

namespace {

static_assert(std::endian::native == std::endian::little, "frame fields are little-endian");

using BuffQueue = CSafeQuence<CTcpPackBuf::STRU_TCP_BUFF_INFO>;

// Made on first use and never destroyed: a connection that its session's own thread releases
// while the process exits still hands its buffer back to a live cache.
BuffQueue& RecvBuffCacheList() {
  alignas(BuffQueue) static unsigned char storage[sizeof(BuffQueue)];
  static BuffQueue* const list = std::construct_at(reinterpret_cast<BuffQueue*>(storage));
  return *list;
}

// A local generator: the counter's start needs no reproducibility, and a
// process-wide reseed would disturb other users of rand().
uint16_t RandomCounterStart() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 1999)(generator));
}

uint16_t ReadU16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

CTcpPackBuf::CTcpPackBuf() : m_wSendTimestamp(RandomCounterStart()) { RecvBuffCacheList(); }

CTcpPackBuf::~CTcpPackBuf() {
  ReleaseRecvBuff(m_pTcpRecvBuff);
  platform::MutexLock lock(m_oKeyLock);
  OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool CTcpPackBuf::SetEncryptKey(const char* key, int keyLen) {
  if (!m_sendCipher.IsUsable() || !m_recvCipher.IsUsable()) return false;
  platform::MutexLock lock(m_oKeyLock);
  // A refused length is kept as given: both sides then fail to key and stay unkeyed.
  const int stored = key == nullptr ? 0 : std::clamp(keyLen, 0, kMaxKeyLen);
  OPENSSL_cleanse(m_key.data(), m_key.size());
  if (stored > 0) std::memcpy(m_key.data(), key, static_cast<size_t>(stored));
  m_keyLen = key == nullptr ? 0 : keyLen;
  // Generation 0 means "never keyed", so the count skips it when it wraps.
  uint32_t next = m_keyGeneration.load(std::memory_order_relaxed) + 1;
  if (next == 0) next = 1;
  m_keyGeneration.store(next, std::memory_order_release);
  return true;
}

void CTcpPackBuf::Rekey(AesEcbBlocks& cipher, uint32_t& keyedGeneration) {
  platform::MutexLock lock(m_oKeyLock);
  cipher.SetKey(m_key.data(), m_keyLen);
  keyedGeneration = m_keyGeneration.load(std::memory_order_relaxed);
}

int CTcpPackBuf::Pack(const char* in, unsigned short inLen, char* out, unsigned short outCap, unsigned char encType) {
  if (inLen > outCap || inLen + 100 > kMaxPackLen) return 0;
  TakeNewestKey(m_sendCipher, m_sendKeyGeneration);
  if (!m_sendCipher.IsKeyed()) return 0;
  const int rounded = (inLen + 15) / 16 * 16;
  if (outCap < kFrameOverhead + rounded) {
    // Refused, but the counter moves as it would have for the frame.
    ++m_wSendTimestamp;
    return 0;
  }
  // Enciphered straight into the frame, where the body may already lie.
  const int sealedLen = m_sendCipher.RunZeroFilled(in, inLen, out + kBodyOffset, static_cast<unsigned>(rounded));
  if (sealedLen < 0) return 0;
  const uint16_t packLen = static_cast<uint16_t>(sealedLen);
  const uint16_t counter = ++m_wSendTimestamp;
  const uint16_t pad = static_cast<uint16_t>(packLen - inLen);
  auto* o = reinterpret_cast<unsigned char*>(out);
  std::memcpy(o, kHead, 3);
  o[3] = kVersion;
  std::memcpy(o + 4, &counter, 2);
  o[6] = encType;
  std::memcpy(o + 7, &packLen, 2);
  std::memcpy(o + 9, &pad, 2);
  std::memcpy(o + kBodyOffset + packLen, kTail, 3);
  return kFrameOverhead + packLen;
}

bool CTcpPackBuf::AppendRecvData(const char* data, unsigned short len) {
  if (data == nullptr || len == 0) return false;
  if (!m_pTcpRecvBuff) {
    m_nRecvDataLen = 0;
    m_pTcpRecvBuff = MallocRecvBuff(len);
    if (!m_pTcpRecvBuff) return false;
  }
  if (m_nRecvDataLen + len > m_pTcpRecvBuff->nBuffSize) {
    auto bigger = MallocRecvBuff(m_nRecvDataLen + len);
    if (!bigger) {
      ReleaseRecvBuff(m_pTcpRecvBuff);
      m_nRecvDataLen = 0;
      return false;
    }
    if (m_nRecvDataLen > 0) std::memcpy(bigger->pBuff.get(), m_pTcpRecvBuff->pBuff.get(), m_nRecvDataLen);
    ReleaseRecvBuff(m_pTcpRecvBuff);
    m_pTcpRecvBuff = std::move(bigger);
  }
  std::memcpy(m_pTcpRecvBuff->pBuff.get() + m_nRecvDataLen, data, len);
  m_nRecvDataLen += len;
  return true;
}

bool CTcpPackBuf::AppendAll(std::span<const char> data) {
  bool appended = true;
  for (size_t offset = 0; offset < data.size();) {
    const size_t piece = std::min<size_t>(data.size() - offset, 0xFFFF);
    appended = AppendRecvData(data.data() + offset, static_cast<unsigned short>(piece)) && appended;
    offset += piece;
  }
  return appended;
}

// Tests `avail` bytes from `p` against the frame layout, as far as they go.
// kFrame: a whole frame with head, header limits and tail. kIncomplete: what
// is there fits a frame that has not fully arrived (or is shorter than the 15
// bytes a scan needs). kInvalid: no frame can start here.
// Inlined: it runs once per frame received (and per byte of a scan), where the call cost more
// than the check.
[[gnu::always_inline]] inline CTcpPackBuf::Candidate CTcpPackBuf::Examine(const char* p, int avail, int& packLen) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The common case first: a whole header, and (mostly) the whole frame, at hand.
  if (avail >= kBodyOffset) {
    if (u[0] != kHead[0] || u[1] != kHead[1] || u[2] != kHead[2] || u[3] != kVersion || u[6] > kMaxEncryptType) {
      return Candidate::kInvalid;
    }
    const int n = ReadU16(p + 7);
    if (n > kMaxPackLen || ReadU16(p + 9) > kMaxPad) return Candidate::kInvalid;
    const int tail = kBodyOffset + n;
    for (int i = 0; i < 3 && tail + i < avail; ++i) {
      if (u[tail + i] != kTail[i]) return Candidate::kInvalid;
    }
    // A scan needs 15 bytes, so an empty-body frame waits for one more byte.
    if (avail < kFrameOverhead + n || avail < 15) return Candidate::kIncomplete;
    packLen = n;
    return Candidate::kFrame;
  }
  for (int i = 0; i < 3 && i < avail; ++i) {
    if (static_cast<unsigned char>(p[i]) != kHead[i]) return Candidate::kInvalid;
  }
  if (avail > 3 && static_cast<unsigned char>(p[3]) != kVersion) return Candidate::kInvalid;
  if (avail > 6 && static_cast<unsigned char>(p[6]) > kMaxEncryptType) return Candidate::kInvalid;
  // Fewer than 11 bytes: the body length is all that is left to test.
  if (avail >= 9 && ReadU16(p + 7) > kMaxPackLen) return Candidate::kInvalid;
  return Candidate::kIncomplete;
}

CTcpPackBuf::Candidate CTcpPackBuf::ExamineHeld(int start, int& packLen) const {
  return Examine(m_pTcpRecvBuff->pBuff.get() + start, m_nRecvDataLen - start, packLen);
}

void CTcpPackBuf::DropFront(int count) {
  if (count <= 0) return;
  m_nRecvDataLen -= count;
  if (m_nRecvDataLen > 0) {
    char* b = m_pTcpRecvBuff->pBuff.get();
    std::memmove(b, b + count, m_nRecvDataLen);
  }
}

void CTcpPackBuf::KeepPossibleFrameStart() {
  int start = 0;
  int unused = 0;
  while (start < m_nRecvDataLen && ExamineHeld(start, unused) == Candidate::kInvalid) ++start;
  DropFront(start);
}

[[gnu::always_inline]] inline bool CTcpPackBuf::DecipherFrame(const char* frame, int packLen, char* out,
                                                              unsigned short outCap, unsigned short& outLen,
                                                              unsigned short& counter) {
  TakeNewestKey(m_recvCipher, m_recvKeyGeneration);
  // The cipher reads whole blocks: a frame of whole blocks (every sender rounds up) is
  // deciphered where it lies; any other is placed in `out` and zero-filled to the next block.
  const int plainLen = m_recvCipher.RunZeroFilled(frame + kBodyOffset, static_cast<unsigned>(packLen), out, outCap);
  const int pad = ReadU16(frame + 9);
  if (plainLen < 0 || pad > plainLen) return false;
  outLen = static_cast<unsigned short>(plainLen - pad);
  counter = ReadU16(frame + 4);
  return true;
}

bool CTcpPackBuf::UnPack(char* out, unsigned short outCap, unsigned short& outLen, unsigned short& counter) {
  outLen = 0;
  for (;;) {
    if (!m_pTcpRecvBuff || m_nRecvDataLen < 15) return false;
    int start = 0;
    int packLen = 0;
    for (; m_nRecvDataLen - start >= 15; ++start) {
      if (ExamineHeld(start, packLen) == Candidate::kFrame) break;
    }
    if (m_nRecvDataLen - start < 15) {
      KeepPossibleFrameStart();
      return false;
    }
    const bool deciphered = DecipherFrame(m_pTcpRecvBuff->pBuff.get() + start, packLen, out, outCap, outLen, counter);
    DropFront(start + kFrameOverhead + packLen);
    // An undecipherable frame is dropped; the next one may be fine.
    if (deciphered) return true;
    outLen = 0;
  }
}

bool CTcpPackBuf::UnPackFrom(std::span<const char>& data, char* out, unsigned short outCap, unsigned short& outLen,
                             unsigned short& counter) {
  outLen = 0;
  while (!data.empty() && m_nRecvDataLen == 0) {
    int packLen = 0;
    const int avail = static_cast<int>(std::min<size_t>(data.size(), kMaxFrameLen + 1));
    if (Examine(data.data(), avail, packLen) != Candidate::kFrame) break;
    const bool deciphered = DecipherFrame(data.data(), packLen, out, outCap, outLen, counter);
    data = data.subspan(static_cast<size_t>(kFrameOverhead) + static_cast<size_t>(packLen));
    if (deciphered) return true;
    outLen = 0;  // an undecipherable frame is dropped; the next one may be fine
  }
  if (!data.empty()) {
    AppendAll(data);
    data = {};
  }
  return UnPack(out, outCap, outLen, counter);
}

std::unique_ptr<CTcpPackBuf::STRU_TCP_BUFF_INFO> CTcpPackBuf::MallocRecvBuff(int len) {
  std::unique_ptr<STRU_TCP_BUFF_INFO> buff = RecvBuffCacheList().PopHead();
  if (buff && buff->nBuffSize >= len) return buff;
  ReleaseRecvBuff(buff);
  const int size = len > kMaxPackLen ? len : kMaxPackLen;
  try {
    auto fresh = std::make_unique<STRU_TCP_BUFF_INFO>();
    fresh->pBuff = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
    fresh->nBuffSize = size;
    return fresh;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CTcpPackBuf::ReleaseRecvBuff(std::unique_ptr<STRU_TCP_BUFF_INFO>& buff) {
  if (!buff) return;
  RecvBuffCacheList().PushTailIfFewer(std::move(buff), m_nPackCacheSize);
  buff.reset();
}

int CTcpPackBuf::PooledRecvBuffCount() { return RecvBuffCacheList().GetCount(); }
