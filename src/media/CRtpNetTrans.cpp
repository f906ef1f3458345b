/*
 * Carries media and control packets over one UDP socket. Receive threads validate each datagram,
 * drop those not from a listed server, and hand media directly to the sink; control messages first
 * pass a duplicate filter and, when padded, the cipher. Outgoing control messages get a header and
 * go to the send threads, and those that need an echo also stay in a table. One further thread
 * resends table entries until they are echoed or their tries run out, and adapts the thread counts
 * to the load. Close stops the threads before it releases the socket and cipher they use.
 */
#include "media/CRtpNetTrans.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "foundation/IEncrypt.h"
#include "media/CBaseNetWork.h"
#include "media/CMediaSettings.h"
#include "media/MediaTrace.h"

namespace {
constexpr int kRecvBufferBytes = 0x140000;
constexpr int kSendBufferBytes = 0x80000;
constexpr int kCipherKeyLength = 16;
constexpr int kCipherBlock = 16;
constexpr char kEchoPayload[2] = {0x45, 0x43};  // "EC"
constexpr int64_t kNever = INT64_MAX;           // a loop with nothing due waits for its alarm
}  // namespace

IRtpNetTrans* CreateRtpNetTrans() {
  try {
    return new CRtpNetTrans();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ReleasRtpNetTrans(IRtpNetTrans*& trans) {
  delete trans;
  trans = nullptr;
}

CRtpNetTrans::CRtpNetTrans() = default;

CRtpNetTrans::~CRtpNetTrans() { Close(); }

void CRtpNetTrans::SetRtpTransInfo(IRtpTransEvent* sink, uint8_t tries) {
  sink_ = sink;
  // Values below 3 are raised to 3, so an unset count still leaves room for lost packets.
  tryLimit_ = std::max<uint8_t>(tries, 3);
}

void CRtpNetTrans::SetMediaServerAddrs(const sockaddr_in* addrs, int count) {
  // The list is built before the lock is taken, so receive threads wait only for the move. A null
  // or empty list makes IsMediaServer refuse every sender.
  std::vector<std::pair<uint32_t, uint16_t>> servers;
  for (int i = 0; addrs && i < count; ++i) servers.emplace_back(addrs[i].sin_addr.s_addr, addrs[i].sin_port);
  platform::MutexLock lock(serversLock_);
  servers_ = std::move(servers);
}

bool CRtpNetTrans::IsMediaServer(const sockaddr_in& from) {
  platform::MutexLock lock(serversLock_);
  // Address and port must both match; they are compared in network byte order, as recvfrom
  // delivers them.
  return std::find(servers_.begin(), servers_.end(), std::make_pair(from.sin_addr.s_addr, from.sin_port)) !=
         servers_.end();
}

// The lock covers only the reading of the pointer. Close releases the cipher, so a caller must not
// use the result beyond that.
IEncrypt* CRtpNetTrans::GetEncrypt() {
  platform::MutexLock lock(cipherLock_);
  return cipher_;
}

int CRtpNetTrans::GetRecvThreadCount() {
  platform::MutexLock lock(recvCountLock_);
  return recvRunning_;
}

// ---- open and close ----

int CRtpNetTrans::Open(const char* localAddr, uint16_t port, uint16_t recvThreads, uint16_t /*reserved*/,
                       uint16_t sendThreads) {
  // Opening again starts from a closed state; failures further down also end in Close, which
  // undoes whatever had been set up.
  if (opened_ || socket_ >= 0) Close();
  event_.Create(false, false);
  if (!sendThreads_.Open(this, sendThreads)) {
    MEDIA_TRACE(1, "CRtpNetTrans::Open: send threads failed");
    Close();
    return 0;
  }
  if (!Bind(localAddr, port)) {
    MEDIA_TRACE(1, "CRtpNetTrans::Open: bind failed, port " << static_cast<int>(port));
    Close();
    return 0;
  }
  bool keyed;
  {
    platform::MutexLock lock(cipherLock_);
    cipher_ = CreateEncrypt();
    const std::string key = CMediaSettings::Get().controlKey;
    // A key shorter than 16 bytes fails the open; of a longer one only the first 16 bytes are
    // used.
    keyed = cipher_ && key.size() >= kCipherKeyLength && cipher_->SetEncryptKey(key.data(), kCipherKeyLength);
  }
  if (!keyed) {
    MEDIA_TRACE(1, "CRtpNetTrans::Open: no usable control cipher");
    Close();
    return 0;
  }
  flux_.Reset();
  // Set before the resend thread starts, because ResendLoop ends as soon as it reads false.
  opened_ = true;
  bool resending = true;
  {
    platform::MutexLock lock(resendRunLock_);
    // Set before the thread exists, as Close waits for this flag to fall. If the thread cannot
    // start, it is taken back, or that wait would never end.
    resendRunning_ = true;
    try {
      resendThread_ = std::thread(&CRtpNetTrans::ResendLoop, this);
    } catch (const std::system_error&) {
      resendRunning_ = false;
      resending = false;
    }
  }
  // Close is called here, outside the block above, because it takes resendRunLock_ itself.
  if (!resending) {
    MEDIA_TRACE(1, "CRtpNetTrans::Open: resend thread failed");
    Close();
    return 0;
  }
  SetSocketBuffSize(kRecvBufferBytes, kSendBufferBytes);
  SetRtpCacheSize(10, 10);
  // The requested count becomes the lower bound that AdjustRecvThreads keeps to, and also the
  // starting target.
  recvMinimum_ = std::min<int>(recvThreads, kMaxRecvThreads);
  recvTarget_ = recvMinimum_.load();
  StartRecvThreads();
  return 1;
}

bool CRtpNetTrans::Bind(const char* localAddr, uint16_t port) {
  CloseSocket();
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  std::string text = localAddr ? localAddr : "";
  // 15 characters are the longest dotted IPv4 address, as in 255.255.255.255. Empty text keeps the
  // wildcard address and so binds to all interfaces.
  if (text.size() > 15 || (!text.empty() && inet_pton(AF_INET, text.c_str(), &local.sin_addr) != 1)) return false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socklen_t length = sizeof local;
  // With port 0 the system picks one, so the real port is read back; StopRecvThreads needs it to
  // send its wake-ups.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    ::close(fd);
    return false;
  }
  boundPort_ = ntohs(local.sin_port);
  boundAddr_ = text;
  socket_ = fd;
  return true;
}

void CRtpNetTrans::CloseSocket() {
  // The exchange lets just one caller obtain the descriptor, so it is not closed twice.
  int fd = socket_.exchange(-1);
  if (fd < 0) return;
  ::shutdown(fd, SHUT_RD);
  ::close(fd);
}

int CRtpNetTrans::Close() {
  // Cleared before the alarm rings, so the resend thread wakes, sees it and leaves even when
  // nothing was due.
  opened_ = false;
  resendAlarm_.Ring();
  std::thread resendThread;
  {
    platform::MutexLock lock(resendRunLock_);
    lock.wait(resendRunChanged_, [this]() REQUIRES(resendRunLock_) { return !resendRunning_; });
    resendThread = std::move(resendThread_);
  }
  // This comes before the receive threads are stopped: the load check on this thread could
  // otherwise raise their target again.
  if (resendThread.joinable()) resendThread.join();
  // The socket must still be open here, since blocked receive threads are woken by datagrams sent
  // through it.
  StopRecvThreads();
  sendThreads_.Close();
  CloseSocket();
  {
    platform::MutexLock lock(resendLock_);
    for (auto& [key, record] : resendTable_) resendRecords_.FreeResendPackInfo(record);
    resendTable_.clear();
  }
  recvPool_.Clear();
  sendPool_.Clear();
  {
    // Waits for an Encrypt or Decrypt in progress before the cipher is released.
    platform::MutexLock lock(cipherLock_);
    if (cipher_) ReleasEncrypt(cipher_);
  }
  event_.Close();
  return 1;
}

void CRtpNetTrans::StopRecvThreads() {
  // No thread index is below 0, so each receive loop ends at its next look at the target.
  recvTarget_ = 0;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_port = htons(boundPort_);
  // Wake-ups go to the bound address; when bound to the wildcard address, they go to loopback.
  if (boundAddr_.empty() || inet_pton(AF_INET, boundAddr_.c_str(), &self.sin_addr) != 1 ||
      self.sin_addr.s_addr == htonl(INADDR_ANY)) {
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  // Pending threads count too: they have been started but have not yet entered recvRunning_.
  auto stillRunning = [this]()
                          REQUIRES(recvCountLock_) { return socket_ >= 0 && (recvRunning_ > 0 || recvPending_ > 0); };
  for (;;) {
    int wakeups;
    {
      platform::MutexLock lock(recvCountLock_);
      if (!stillRunning()) break;
      // Three running threads get 15 datagrams a round, and no running thread still gives 5. Their
      // single byte is shorter than a header, so HandleDatagram drops them.
      wakeups = std::max(recvRunning_, 1) * 5;
    }
    // Threads blocked in recvfrom see the target only after their next datagram.
    for (int i = 0; i < wakeups; ++i) {
      ::sendto(socket_, " ", 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&self), sizeof self);
    }
    platform::MutexLock lock(recvCountLock_);
    // Datagrams can be lost, so after 1 ms without success another round is sent.
    lock.waitFor(recvCountChanged_, std::chrono::milliseconds(1),
                 [&]() REQUIRES(recvCountLock_) { return !stillRunning(); });
  }
  std::vector<std::thread> threads;
  {
    platform::MutexLock lock(recvCountLock_);
    threads = std::move(recvThreads_);
    recvThreads_.clear();
    recvEnded_.clear();
  }
  // Joined without the lock, which a thread needs in order to record its end.
  for (auto& thread : threads) thread.join();
}

void CRtpNetTrans::JoinEndedRecvThreads() {
  // Runs with recvCountLock_ held. A thread lists its id as its last step under that lock, so the
  // join cannot deadlock on it.
  for (auto id : recvEnded_) {
    auto it =
        std::find_if(recvThreads_.begin(), recvThreads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
    if (it == recvThreads_.end()) continue;
    it->join();  // it only returns from RecvLoop now
    recvThreads_.erase(it);
  }
  recvEnded_.clear();
}

int CRtpNetTrans::SetSocketBuffSize(int recvBytes, int sendBytes) {
  int fd = socket_;
  if (fd < 0) return -1;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &recvBytes, sizeof recvBytes);
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes);
}

void CRtpNetTrans::SetRtpCacheSize(int recvCache, int sendCache) {
  // -1 gives the send side the same size as the receive side.
  if (sendCache == -1) sendCache = recvCache;
  recvPool_.SetLimit(recvCache);
  sendPool_.SetLimit(sendCache);
  // A cache size of 10 keeps 10 / 3 + 1 = 4 spare resend records.
  resendRecords_.SetLimit(recvCache / 3 + 1);
  sendThreads_.SetTaskCacheSize(sendCache + 1);
}

// ---- sending ----

int CRtpNetTrans::DirectSendRtpData(const char* bytes, int length, const sockaddr_in* to) {
  if (!opened_ || !bytes || !to || length <= 0 || to->sin_addr.s_addr == 0 || to->sin_port == 0) return 0;
  flux_.AddSent(length);
  ssize_t sent = ::sendto(socket_, bytes, static_cast<size_t>(length), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(to), sizeof *to);
  return sent == length ? 1 : 0;
}

int CRtpNetTrans::SendRtpData(const char* bytes, int length, const sockaddr_in* to) {
  // The answer is 1 whatever becomes of the task, so callers learn nothing here about delivery.
  sendThreads_.AddSendTask(bytes, length, to);
  return 1;
}

uint16_t CRtpNetTrans::NextSequence() {
  platform::MutexLock lock(sequenceLock_);
  // Plain and echoed messages share this counter, which wraps from 65535 to 0.
  return ++controlCounter_;
}

void CRtpNetTrans::WriteControlHeader(CRtpDataFrame& frame, short profile, uint16_t sequence) {
  // Frames are recycled, so old flags, P among them, must be cleared first. With no CSRC entries
  // and an empty extension the header measures 12 + 4 = 16 bytes.
  std::memset(frame.GetBuffer(), 0, kControlHeader);
  frame.GetBuffer()[0] = static_cast<char>(CRtpDataFrame::kVersion3);
  frame.SetPayloadType(ePayloadCtrl);
  frame.SetExtendMark(true);
  frame.SetExtProfile(profile);
  frame.SetExtProLen(0);
  frame.SetSequenceNumber(sequence);
  frame.SetTimeStamp(CBaseNetWork::GetTickCount());
  frame.SetPayloadLength(0);
}

int CRtpNetTrans::SendDataByRtp(const char* data, int length, const sockaddr_in* to, uint8_t cipher) {
  if (!opened_ || !data || !to || length < 0) return 0;
  if (length > kMaxControlMessage) {
    MEDIA_TRACE(1, "CRtpNetTrans::SendDataByRtp: message of " << length << " bytes refused");
    return 0;
  }
  auto frame = sendPool_.Take(CRtpDataFrame::kMaxDatagram);
  if (!frame) return 0;
  WriteControlHeader(*frame, kProfilePlain, NextSequence());
  char* payload = frame->GetBuffer() + kControlHeader;
  // Goes in as the room for the cipher text and is used afterwards as the length written. One byte
  // is held back for the pad count.
  auto enciphered = static_cast<unsigned short>(frame->GetCapacity() - kControlHeader - 1);
  bool ok;
  {
    platform::MutexLock lock(cipherLock_);
    ok = cipher_ && cipher_->Encrypt(cipher, data, static_cast<unsigned short>(length), payload, enciphered);
  }
  if (!ok) {
    sendPool_.Give(std::move(frame));
    return 0;
  }
  int payloadLength = enciphered;
  if (cipher) {
    // A 20-byte message enciphered to 32 bytes gets the count 12 and a payload of 33 bytes, from
    // which DecryptRtpFrame recovers the 20.
    payload[payloadLength++] = static_cast<char>(enciphered - length);
    frame->SetFillMark(true);
  }
  frame->SetPayloadLength(static_cast<uint16_t>(payloadLength));
  sendThreads_.AddSendTask(frame->GetBuffer(), frame->GetFrameDataLen(), to);
  sendPool_.Give(std::move(frame));
  return 1;
}

int CRtpNetTrans::SendDataByRtp(int, const char*, int, const sockaddr_in*, uint8_t) {
  // Sending through a foreign socket is not supported: every datagram leaves through ours.
  return 0;
}

uint64_t CRtpNetTrans::ResendKey(const sockaddr_in& to, uint16_t sequence) {
  // Address in the top 32 bits, port in the next 16, sequence in the lowest 16. OnEcho builds the
  // same key from the echo's sender.
  return uint64_t{to.sin_addr.s_addr} << 32 | uint64_t{to.sin_port} << 16 | sequence;
}

int CRtpNetTrans::SendDataByRtpNeedEcho(const char* data, int length, const sockaddr_in* to, uint8_t mark) {
  if (!opened_ || !data || !to || length < 0) return 0;
  if (length > kMaxControlMessage) {
    MEDIA_TRACE(1, "CRtpNetTrans::SendDataByRtpNeedEcho: message of " << length << " bytes refused");
    return 0;
  }
  auto record = resendRecords_.MallocResendPackInfo();
  if (!record) {
    MEDIA_TRACE(1, "CRtpNetTrans::SendDataByRtpNeedEcho: no resend record");
    return 0;
  }
  CRtpDataFrame& packet = record->packet;
  uint16_t sequence = NextSequence();
  WriteControlHeader(packet, kProfileNeedEcho, sequence);
  char* payload = packet.GetBuffer() + kControlHeader;
  std::memcpy(payload, data, static_cast<size_t>(length));
  int payloadLength = length;
  // The data goes out as given, without enciphering. A nonzero mark adds a pad count of 0 and sets
  // P, which DecryptRtpFrame reads as whole cipher blocks without fill.
  if (mark) {
    payload[payloadLength++] = 0;
    packet.SetFillMark(true);
  }
  packet.SetPayloadLength(static_cast<uint16_t>(payloadLength));
  record->to = *to;
  record->tries = 0;
  record->firstSend = CBaseThread::GetSystemTime();

  std::unique_ptr<STRU_RESEND_PACKET_INFO> replaced;
  {
    // Stored before it is queued, so an echo cannot overtake the table entry.
    platform::MutexLock lock(resendLock_);
    auto& slot = resendTable_[ResendKey(*to, sequence)];
    // The sequence repeats after 65536 messages, so an unanswered record may still hold this key;
    // it is taken out here and recycled after the lock is released.
    replaced = std::move(slot);
    slot = std::move(record);
    // Queued under the lock, as otherwise an echo or the resend thread could remove the record
    // while its buffer is being read.
    sendThreads_.AddSendTask(slot->packet.GetBuffer(), slot->packet.GetFrameDataLen(), to);
  }
  resendRecords_.FreeResendPackInfo(replaced);
  // The resend thread may be waiting for a later time (or for nothing): it looks again.
  resendAlarm_.Ring();
  return 1;
}

// ---- receiving ----

int CRtpNetTrans::DecryptRtpFrame(CRtpDataFrame* packet, char* out, int capacity) {
  if (!packet || !out || capacity <= 0) return 0;
  const char* payload = packet->GetPayload();
  int length = packet->GetPayloadLength();
  if (!payload || length <= 0) return 0;
  if (!packet->GetFillMark()) {
    if (length > capacity) return 0;
    std::memcpy(out, payload, static_cast<size_t>(length));
    return length;
  }
  // P: whole cipher blocks, then one byte counting the zero fill of the last block.
  int enciphered = length - 1;
  int fill = packet->GetExDataLen();
  // A payload of 33 bytes with count 12 passes: 32 is two whole blocks and 12 is less than a
  // block. A wrong count is refused before it can make the result negative.
  if (enciphered <= 0 || enciphered % kCipherBlock != 0 || fill >= kCipherBlock || fill > enciphered ||
      enciphered > capacity) {
    return 0;
  }
  auto deciphered = static_cast<unsigned short>(std::min(capacity, 0xFFFF));
  platform::MutexLock lock(cipherLock_);
  if (!cipher_ || !cipher_->Decrypt(0, payload, static_cast<unsigned short>(enciphered), out, deciphered)) return 0;
  return deciphered - fill;
}

void CRtpNetTrans::StartRecvThreads() {
  platform::MutexLock lock(recvCountLock_);
  JoinEndedRecvThreads();
  // Pending threads are subtracted so they are not started twice: with a target of 4, 2 running
  // and 1 pending, one more is started.
  for (int missing = recvTarget_ - recvRunning_ - recvPending_; missing > 0; --missing) {
    try {
      // Reserved first: a started thread is always kept, and it records its end without
      // allocating.
      recvThreads_.reserve(recvThreads_.size() + 1);
      recvEnded_.reserve(recvThreads_.size() + 1);
      ++recvPending_;
      recvThreads_.emplace_back(&CRtpNetTrans::RecvLoop, this);
    } catch (const std::exception&) {
      --recvPending_;
      MEDIA_TRACE(1, "CRtpNetTrans: cannot start a receive thread");
      break;
    }
  }
}

void CRtpNetTrans::RecvLoop() {
  CBaseThread::SetCurrentThreadName("media-recv");
  int index;
  {
    platform::MutexLock lock(recvCountLock_);
    --recvPending_;
    // The target may have dropped between the start of this thread and now; it then leaves without
    // ever counting as running.
    if (recvRunning_ >= recvTarget_) {
      recvEnded_.push_back(std::this_thread::get_id());
      recvCountChanged_.notify_all();
      return;
    }
    // A thread runs while its index is below the target, so lowering the target from 3 to 2 ends
    // the one with index 2.
    index = recvRunning_++;
  }
  std::unique_ptr<CRtpDataFrame> frame;
  // When memory is short the thread tries again every 10 ms, until it gets a frame or is told to
  // stop.
  while (!frame && index < recvTarget_) {
    frame = recvPool_.Take(kRecvFrameSize);
    if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char scratch[CRtpDataFrame::kMaxDatagram];
  while (frame && index < recvTarget_) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC reports the real size of an oversize datagram, so it can be refused.
    ssize_t received = ::recvfrom(socket_, frame->GetBuffer(), CRtpDataFrame::kMaxDatagram, MSG_TRUNC,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) continue;
    // An exception leaving a thread function ends the process, so a failure in the sink costs this
    // datagram alone.
    try {
      HandleDatagram(*frame, static_cast<int>(std::min<ssize_t>(received, INT32_MAX)), from, scratch, sizeof scratch);
    } catch (...) {
      MEDIA_TRACE(1, "CRtpNetTrans: exception while handling a datagram");
    }
  }
  recvPool_.Give(std::move(frame));
  platform::MutexLock lock(recvCountLock_);
  --recvRunning_;
  recvEnded_.push_back(std::this_thread::get_id());
  recvCountChanged_.notify_all();
}

void CRtpNetTrans::HandleDatagram(CRtpDataFrame& frame, int length, sockaddr_in& from, char* scratch, int scratchSize) {
  // The frame must also have room for the sender address behind the datagram. ParseDatagram comes
  // last and sets the payload length that the later steps rely on.
  if (length < CRtpDataFrame::kFixedHeader || length > CRtpDataFrame::kMaxDatagram ||
      length + static_cast<int>(sizeof from) > frame.GetCapacity() || !frame.ParseDatagram(length)) {
    MEDIA_TRACE(2, "CRtpNetTrans: malformed datagram of " << length << " bytes dropped");
    return;
  }
  if (!IsMediaServer(from)) {
    MEDIA_TRACE(2, "CRtpNetTrans: datagram from a foreign address dropped");
    return;
  }
  // Counted after the address check, so foreign traffic cannot raise the number of receive
  // threads.
  flux_.AddRecv(length);
  bool control = frame.GetPayloadType() == ePayloadCtrl;
  // Taken out ahead of the duplicate filter, because an echo repeats the sequence number of our
  // own packet, not one of the sender's.
  if (control && frame.GetExtendMark() && frame.GetExtProfile() == kProfileEcho) {
    OnEcho(frame, from);
    return;
  }
  // Later stages find the sender right behind the datagram.
  std::memcpy(frame.GetBuffer() + length, &from, sizeof from);
  if (!control) {
    // The sink is read once, so the tested and the called pointer are the same. The frame takes
    // the next datagram after the call, so the sink must not keep it.
    if (IRtpTransEvent* sink = sink_) sink->OnRecvRtpData(&frame, &from);
    return;
  }
  DispatchControl(frame, from, scratch, scratchSize);
}

void CRtpNetTrans::DispatchControl(CRtpDataFrame& frame, sockaddr_in& from, char* scratch, int scratchSize) {
  if (frame.GetExtendMark() && frame.GetExtProfile() == kProfileNeedEcho) SendEcho(frame, from);
  // A resent packet is echoed every time (its echo may have been lost) but delivered once.
  if (duplicateFilter_.CheckTimeStamp(frame.GetSequenceNumber(), from.sin_addr.s_addr, from.sin_port)) return;
  IRtpTransEvent* sink = sink_;
  if (!frame.GetFillMark()) {
    // Plain payload is passed in place and deciphered payload from the thread's scratch buffer;
    // both are overwritten by later datagrams.
    if (sink) sink->OnRecvUdpData(frame.GetPayload(), frame.GetPayloadLength(), &from);
    return;
  }
  int length = DecryptRtpFrame(&frame, scratch, scratchSize);
  if (length <= 0) {
    MEDIA_TRACE(1, "CRtpNetTrans: control payload that does not decipher dropped");
    return;
  }
  if (sink) sink->OnRecvUdpData(scratch, length, &from);
}

void CRtpNetTrans::SendEcho(const CRtpDataFrame& packet, const sockaddr_in& to) {
  auto frame = sendPool_.Take(CRtpDataFrame::kMaxDatagram);
  if (!frame) return;
  // The echo carries the sequence number of the packet it answers, by which the other side can
  // match it.
  WriteControlHeader(*frame, kProfileEcho, packet.GetSequenceNumber());
  std::memcpy(frame->GetBuffer() + kControlHeader, kEchoPayload, sizeof kEchoPayload);
  frame->SetPayloadLength(sizeof kEchoPayload);
  sendThreads_.AddSendTask(frame->GetBuffer(), frame->GetFrameDataLen(), &to);
  sendPool_.Give(std::move(frame));
}

void CRtpNetTrans::OnEcho(const CRtpDataFrame& echo, const sockaddr_in& from) {
  std::unique_ptr<STRU_RESEND_PACKET_INFO> record;
  {
    platform::MutexLock lock(resendLock_);
    auto it = resendTable_.find(ResendKey(from, echo.GetSequenceNumber()));
    // Nothing is found when the packet was already echoed or its tries had run out; such an echo
    // is ignored.
    if (it == resendTable_.end()) return;
    record = std::move(it->second);
    resendTable_.erase(it);
  }
  resendRecords_.FreeResendPackInfo(record);
}

// ---- resend and load check ----

void CRtpNetTrans::ResendLoop() {
  CBaseThread::SetCurrentThreadName("media-resend");
  int64_t lastLoadCheck = CBaseThread::GetSystemTime();
  int64_t nextResend = kNever;
  while (opened_) {
    // Checks and resends run once strictly past their time, as the passes always compared.
    resendAlarm_.WaitUntil(std::min(lastLoadCheck + kLoadCheckMs + 1, nextResend));
    // The wait also ends when Close rings the alarm, so the flag is checked again before any work.
    if (!opened_) break;
    int64_t now = CBaseThread::GetSystemTime();
    try {
      if (now - lastLoadCheck > kLoadCheckMs) {
        lastLoadCheck = now;
        CheckLoad();
      }
      nextResend = ResendPass(now);
    } catch (...) {
      MEDIA_TRACE(1, "CRtpNetTrans: exception in the resend pass");
    }
  }
  platform::MutexLock lock(resendRunLock_);
  resendRunning_ = false;
  resendRunChanged_.notify_all();
}

int64_t CRtpNetTrans::ResendPass(int64_t now) {
  std::vector<std::unique_ptr<STRU_RESEND_PACKET_INFO>> spent;
  int64_t next = kNever;
  {
    platform::MutexLock lock(resendLock_);
    const int limit = tryLimit_;
    for (auto it = resendTable_.begin(); it != resendTable_.end();) {
      STRU_RESEND_PACKET_INFO& record = *it->second;
      // Due times count from the first send: one interval for the first resend, two for the
      // second, so a late pass does not shift the later ones.
      if (now > record.firstSend + kResendIntervalMs * (record.tries + 1)) {
        sendThreads_.AddSendTask(record.packet.GetBuffer(), record.packet.GetFrameDataLen(), &record.to);
        ++resendCount_;
        // With a limit of 3 the fourth resend brings tries to 4 and drops the record, after five
        // sends in all.
        if (++record.tries > limit) {
          spent.push_back(std::move(it->second));
          it = resendTable_.erase(it);
          continue;
        }
      }
      next = std::min(next, record.firstSend + kResendIntervalMs * (record.tries + 1) + 1);
      ++it;
    }
  }
  // Recycled after the table lock is released, so the two locks are not held together here.
  for (auto& record : spent) resendRecords_.FreeResendPackInfo(record);
  return next;
}

void CRtpNetTrans::CheckLoad() {
  float sendRate = 0;
  float recvRate = 0;
  // The rates average over the time since the last reset, and a new span starts once this one is
  // long enough. With 1000 ms or less measured they stay 0.
  if (flux_.GetFluxCount(sendRate, recvRate) > kFluxSpanMs) flux_.Reset();
  AdjustRecvThreads(recvRate);
  sendThreads_.CheckPress(sendRate);
}

void CRtpNetTrans::AdjustRecvThreads(float recvRate) {
  int target = recvTarget_;
  // A target of 0 means that no receive threads are wanted, as during closing, so the load must
  // not bring them back.
  if (target == 0 || !opened_) return;
  double rate = std::max(0.0, static_cast<double>(recvRate));
  // Rounds up, so a rate just over one thread's share asks for two. The cap is applied before the
  // cast, which keeps a huge rate from overflowing int.
  int wanted =
      static_cast<int>(std::min<double>((rate + kKbitPerRecvThread - 1) / kKbitPerRecvThread, kMaxRecvThreads));
  wanted = std::max(wanted, recvMinimum_.load());
  // Growth is immediate but shrinking goes one thread per check: from 5 with 2 wanted the target
  // falls to 4, then 3, then 2.
  target = target > wanted ? target - 1 : wanted;
  recvTarget_ = std::min(target, kMaxRecvThreads);
  // Called even when the target fell, since it also joins the threads that have ended.
  StartRecvThreads();
}
