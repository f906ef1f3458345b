#include "foundation/CTcpPackBuf.h"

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

CTcpPackBuf::~CTcpPackBuf() { ReleaseRecvBuff(m_pTcpRecvBuff); }

bool CTcpPackBuf::SetEncryptKey(const char* key, int keyLen) {
  std::lock_guard lock(m_oKeyLock);
  if (!m_pEncrypt) m_pEncrypt.reset(CreateEncrypt());
  if (!m_pEncrypt) return false;
  m_pEncrypt->SetEncryptKey(key, keyLen);
  return true;
}

int CTcpPackBuf::Pack(const char* in, unsigned short inLen, char* out, unsigned short outCap, unsigned char encType) {
  if (inLen > outCap || inLen + 100 > kMaxPackLen) return 0;
  const int rounded = (inLen + 15) / 16 * 16;
  const bool fits = outCap >= kFrameOverhead + rounded;
  // The fast path enciphers straight into the frame; an output too small for
  // the frame is only found out after enciphering, as the counter still moves.
  char spare[kMaxPackLen];
  char* body = fits ? out + 11 : spare;
  unsigned short packLen = fits ? static_cast<unsigned short>(outCap - kFrameOverhead) : sizeof spare;
  {
    std::lock_guard lock(m_oKeyLock);
    if (!m_pEncrypt || !m_pEncrypt->Encrypt(encType, in, inLen, body, packLen)) return 0;
  }
  const uint16_t counter = static_cast<uint16_t>(m_wSendTimestamp.fetch_add(1) + 1);
  if (!fits) return 0;
  const uint16_t pad = static_cast<uint16_t>(packLen - inLen);
  auto* o = reinterpret_cast<unsigned char*>(out);
  std::memcpy(o, kHead, 3);
  o[3] = kVersion;
  std::memcpy(o + 4, &counter, 2);
  o[6] = encType;
  std::memcpy(o + 7, &packLen, 2);
  std::memcpy(o + 9, &pad, 2);
  std::memcpy(o + 11 + packLen, kTail, 3);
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

// Tests the held bytes from `start` against the frame layout, as far as they
// go. kFrame: a whole frame with head, header limits and tail. kIncomplete:
// what is there fits a frame that has not fully arrived (or is shorter than
// the 15 bytes a scan needs). kInvalid: no frame can start here.
CTcpPackBuf::Candidate CTcpPackBuf::Examine(int start, int& packLen) const {
  const char* p = m_pTcpRecvBuff->pBuff.get() + start;
  const int avail = m_nRecvDataLen - start;
  for (int i = 0; i < 3 && i < avail; ++i) {
    if (static_cast<unsigned char>(p[i]) != kHead[i]) return Candidate::kInvalid;
  }
  if (avail > 3 && static_cast<unsigned char>(p[3]) != kVersion) return Candidate::kInvalid;
  if (avail > 6 && static_cast<unsigned char>(p[6]) > kMaxEncryptType) return Candidate::kInvalid;
  if (avail < 9) return Candidate::kIncomplete;
  const int n = ReadU16(p + 7);
  if (n > kMaxPackLen) return Candidate::kInvalid;
  if (avail >= 11 && ReadU16(p + 9) > kMaxPad) return Candidate::kInvalid;
  for (int i = 0; i < 3 && 11 + n + i < avail; ++i) {
    if (static_cast<unsigned char>(p[11 + n + i]) != kTail[i]) return Candidate::kInvalid;
  }
  // A scan needs 15 bytes, so an empty-body frame waits for one more byte.
  if (avail < kFrameOverhead + n || avail < 15) return Candidate::kIncomplete;
  packLen = n;
  return Candidate::kFrame;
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
  while (start < m_nRecvDataLen && Examine(start, unused) == Candidate::kInvalid) ++start;
  DropFront(start);
}

bool CTcpPackBuf::UnPack(char* out, unsigned short outCap, unsigned short& outLen, unsigned short& counter) {
  outLen = 0;
  for (;;) {
    if (!m_pTcpRecvBuff || m_nRecvDataLen < 15) return false;
    int start = 0;
    int packLen = 0;
    for (; m_nRecvDataLen - start >= 15; ++start) {
      if (Examine(start, packLen) == Candidate::kFrame) break;
    }
    if (m_nRecvDataLen - start < 15) {
      KeepPossibleFrameStart();
      return false;
    }

    const char* frame = m_pTcpRecvBuff->pBuff.get() + start;
    const uint16_t frameCounter = ReadU16(frame + 4);
    const unsigned char type = static_cast<unsigned char>(frame[6]);
    const int pad = ReadU16(frame + 9);
    // The cipher reads whole blocks. A frame of whole blocks (every sender
    // rounds up) is deciphered where it lies; any other is first copied and
    // zero-filled to the next block.
    const char* sealed = frame + 11;
    char block[kMaxPackLen];
    if (packLen % 16 != 0) {
      std::memcpy(block, sealed, packLen);
      std::memset(block + packLen, 0, (packLen + 15) / 16 * 16 - packLen);
      sealed = block;
    }
    unsigned short plainLen = outCap;
    bool deciphered = false;
    {
      std::lock_guard lock(m_oKeyLock);
      deciphered = m_pEncrypt && m_pEncrypt->Decrypt(type, sealed, static_cast<unsigned short>(packLen), out, plainLen);
    }
    DropFront(start + kFrameOverhead + packLen);
    // An undecipherable frame is dropped; the next one may be fine.
    if (!deciphered || pad > plainLen) continue;
    outLen = static_cast<unsigned short>(plainLen - pad);
    counter = frameCounter;
    return true;
  }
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
