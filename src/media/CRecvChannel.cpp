#include "media/CRecvChannel.h"

#include <algorithm>
#include <cstring>

#include "media/CAudioDeCodecMgr.h"
#include "media/CBaseThread.h"
#include "media/CMediaSettings.h"
#include "media/CVideoDeCodecMgr.h"
#include "media/IMediaProcess.h"
#include "media/ITimeStampNotify.h"
#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"
#include "media/RtpLossList.h"

namespace {

constexpr int kSlotCapacity = 1152;
constexpr int kAudioFrameSize = 1560;
constexpr int kAudioScratchSize = 10240;
// Delays come from the room server; beyond a minute they would only size absurd rings.
constexpr int kLongestDelay = 60000;
// The ring holds up to the largest delay the channel may grow to: 1.2 times the configured
// delay at least, so a slowly growing delay never overflows it (kept from the original engine).
constexpr double kMaxDelayOverCurrent = 1.2;
// Video ring: about 15 frames per second of the largest delay (in slots, scaled by the
// picture size below), plus 12 slots for the frames being joined and decoded.
constexpr int kVideoSlotsPerSecond = 15;
constexpr int kVideoSlackSlots = 12;
// Above 176 pixels wide a frame spans fewer, fuller packets: the packet estimate per frame
// shrinks by this factor per multiple of 176 (kept from the original engine).
constexpr int kSmallPictureWidth = 176;
constexpr double kWidePictureDivisor = 1.5;
// Audio ring: one slot per 30 ms of the largest delay (a packet carries 40 ms, so a third to
// spare), plus 10 slots.
constexpr int kAudioMsPerSlot = 30;
constexpr int kAudioSlackSlots = 10;
// Above this start delay (ms) video is due by time stamps alone; at or below it a frame also
// waits until all its packets are there.
constexpr int kShortDelayMs = 300;
// Extra wait (ms) after an incomplete video frame, worn off by 5 ms per complete frame.
constexpr int kIncompleteFrameWaitMs = 60;
constexpr int kIncompleteWaitStepMs = 5;
// The audio catch-up starts when the buffer spans more than 1.5 times the delay, and at
// least 500 ms of sender time.
constexpr double kAudioBacklogOverDelay = 1.5;
constexpr int32_t kAudioBacklogFloorMs = 500;

// A shared time base that places a frame more than this (ms) later than it fell due is set
// afresh: a mixer tick (20 ms) and an audio packet (43 ms) of lateness fit below it.
constexpr int32_t kLateBaseMs = 100;

// Time stamps and local times are 32-bit millisecond clocks that wrap (every 49.7 days, and a
// sender's stamps may start anywhere). Two readings of one clock are compared by their
// difference taken modulo 2^32 and read as signed: the nearer way round, in [-2^31, 2^31).
int32_t Gap(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

// How far a frame is behind its time on a shared base, in ms: the local time elapsed since the
// base minus the sender's time from the base's stamp to the frame's. Each gap is read by the
// rule above; their difference, of two clocks, is taken in 64 bits, where it always fits
// (stamps from a hostile sender may sit 2^31 ms away from the base in either direction).
int64_t BehindBase(uint32_t now, uint32_t local, uint32_t stamp, uint32_t remote) {
  return static_cast<int64_t>(Gap(now, local)) - static_cast<int64_t>(Gap(stamp, remote));
}

}  // namespace

CRecvChannel::CRecvChannel(long long endpointId, ITimeStampNotify* notify)
    : m_pWorkFrame(std::make_unique<CRtpDataFrame>(kSlotCapacity)),
      m_ulLastStateReport(Now()),
      m_nEndpointID(endpointId),
      m_pNotify(notify),
      m_videoLagLimitMs(CMediaSettings::Get().videoLagLimitMs) {}

CRecvChannel::~CRecvChannel() { CloseChannel(); }

uint32_t CRecvChannel::Now() { return static_cast<uint32_t>(CBaseThread::GetSystemTime()); }

int CRecvChannel::CreateChannel(unsigned char device, CChannelConfig* config) {
  platform::MutexLock guard(m_lock);
  if (!config) return 0;
  m_eDeviceType = device;
  m_codecId = config->codecId;
  m_ring.Free();
  m_pMediaHook = config->mediaHook;
  m_ulFirstRemoteStamp = 0;
  m_ulFirstReadTime = Now();
  m_nCurrJitterDelay = std::clamp(config->jitterDelay, 0, kLongestDelay);
  m_nMaxJitterDelay = std::clamp(config->maxJitterDelay, 0, kLongestDelay);
  if (m_nMaxJitterDelay < kMaxDelayOverCurrent * m_nCurrJitterDelay) {
    m_nMaxJitterDelay = static_cast<int>(kMaxDelayOverCurrent * m_nCurrJitterDelay);
  }
  m_assembler = RtpFrameAssembler(device == 1);
  m_bPlayState = true;
  m_bBuffering = true;
  m_bLossPending = false;
  m_bHasTimeBase = false;

  int queueLength = 0;
  const bool planar = m_codecId == 24 || m_codecId == 26 || m_codecId == 27 || m_codecId == 28;
  if (device == 1) {
    const VideoSize size = ValidVideoSize(config->width, config->height);
    const int w = size.width, h = size.height;
    double k = planar ? (w * h * 3) / 10000 : (w * h * 3) / 8000;
    if (w > kSmallPictureWidth) k = k / ((w / kSmallPictureWidth) * kWidePictureDivisor);
    queueLength = static_cast<int>(k * m_nMaxJitterDelay * kVideoSlotsPerSecond / 1000 + kVideoSlackSlots);
    m_nFrameSize = planar ? w * h : static_cast<int>(w * h * 1.5);
  } else {
    queueLength = m_nMaxJitterDelay / kAudioMsPerSlot + kAudioSlackSlots;
    m_nFrameSize = kAudioFrameSize;
  }
  m_pWorkFrame->MallocFrameBuff(std::max(m_nFrameSize, kSlotCapacity) + 16);
  m_pScratchFrame = std::make_unique<CRtpDataFrame>(device == 1 ? m_nFrameSize : kAudioScratchSize);

  if (device == 1) {
    m_pDecoder = std::make_unique<CVideoDeCodecMgr>();
  } else if (device == 0) {
    m_pDecoder = std::make_unique<CAudioDeCodecMgr>();
  }
  if (!m_pDecoder || !m_pDecoder->CreateCodec(device, config) || !m_ring.Allocate(queueLength)) {
    MEDIA_TRACE(1, "CRecvChannel::CreateChannel: failed, m_nEndpointID:" << m_nEndpointID << " device:" << int(device)
                                                                         << " codec:" << int(m_codecId));
    CloseChannelLocked();
    return 0;
  }
  MEDIA_TRACE(3, "CRecvChannel::CreateChannel: m_nEndpointID:"
                     << m_nEndpointID << " device:" << int(device) << " codec:" << int(m_codecId) << " QueueLen:"
                     << queueLength << " jitter:" << m_nCurrJitterDelay << " max:" << m_nMaxJitterDelay);
  return 1;
}

void CRecvChannel::CloseChannel() {
  platform::MutexLock guard(m_lock);
  CloseChannelLocked();
}

void CRecvChannel::CloseChannelLocked() {
  m_assembler.firstVideoFrame = true;
  m_assembler.lastVideoSequence = 0;
  if (m_pDecoder) m_pDecoder->CloseCodec();
  m_pDecoder.reset();
  m_ring.Free();
}

void CRecvChannel::SetJitterTime(unsigned ms) {
  {
    platform::MutexLock guard(m_lock);
    m_nCurrJitterDelay = static_cast<int>(std::min<unsigned>(ms, kLongestDelay));
  }
  CheckJitterDelay();
}

void CRecvChannel::SetExtMediaProcessing(IMediaProcess* hook) {
  platform::MutexLock guard(m_lock);
  m_pMediaHook = hook;
}

void CRecvChannel::SetDeviceGuid(const GUID* guid) {
  platform::MutexLock guard(m_lock);
  m_pDeviceGuid = guid ? std::make_unique<GUID>(*guid) : nullptr;
}

const CDeviceConfig* CRecvChannel::GetDeviceConfig() {
  platform::MutexLock guard(m_lock);
  return m_pDecoder ? m_pDecoder->GetDeviceConfig() : nullptr;
}

bool CRecvChannel::InsertRtpFrame(CRtpDataFrame* packet, bool* openedGap) {
  if (openedGap) *openedGap = false;
  if (!packet) return false;
  platform::MutexLock guard(m_lock);
  ++m_nReceived;
  bool wasEmpty = false;
  int discarded = 0;
  const int spanBefore = m_ring.Filled();
  const auto result = m_ring.Put(*packet, m_assembler.lastSequence, wasEmpty, discarded);
  if (result != RtpPacketRing::Insert::kStored && result != RtpPacketRing::Insert::kReset) {
    ++m_nDropped;
    return false;
  }
  // The span grew by more than the packet: slots were left empty for packets not yet here.
  if (const int gaps = m_ring.Filled() - spanBefore - 1; gaps > 0) {
    m_nMissing += gaps;
    if (openedGap) *openedGap = true;
  }
  if (wasEmpty) {
    m_bBuffering = true;
    m_ulFirstReadTime = Now();
  }
  if (result == RtpPacketRing::Insert::kReset) {
    m_nLost += discarded;
    m_bLossPending = true;
  }
  return true;
}

bool CRecvChannel::VideoLagsAudio(uint32_t stamp) {
  if (!m_pNotify) return false;
  unsigned video = 0, audio = 0;
  m_pNotify->GetPlayTimeStamp(video, audio);
  if (IsVideo()) {
    m_pNotify->SetPlayTimeStamp(stamp, audio);
  } else {
    m_pNotify->SetPlayTimeStamp(video, stamp);
  }
  return video != 0 && audio != 0 && Gap(audio, video) > m_videoLagLimitMs;
}

void CRecvChannel::ApplyTimeBase(uint32_t stamp, uint32_t dueAt) {
  const uint32_t now = Now();
  const uint32_t refresh = IsVideo() ? 10000 : 5000;
  bool rebase = false;
  if (m_pNotify) {
    const uint32_t local = m_pNotify->GetLocalTimeStamp();
    const uint32_t remote = m_pNotify->GetRemoteTimeStamp();
    // The shared base is set afresh when unset, when old, and when it places this frame much
    // later than it fell due: a base taken from the head of a backlog that was still coming
    // in is that late, and would keep the speaker a backlog behind until the next refresh.
    const int32_t baseLate = Gap(local + static_cast<uint32_t>(Gap(stamp, remote)), dueAt);
    rebase = remote == 0 || Gap(now, local + refresh) > 0 || baseLate > kLateBaseMs;
  }
  // The channel's own base is set by its first frame even when the speaker's other channel
  // set the shared one first: due times are differences from it.
  if (rebase || !m_bHasTimeBase) {
    m_ulFirstReadTime = dueAt;
    m_ulFirstRemoteStamp = stamp;
    m_bHasTimeBase = true;
  }
  if (!rebase) return;
  m_pNotify->OnTimeStampChange(dueAt, stamp);
  MEDIA_TRACE(1, "CRecvChannel::SetTimeStampB: m_nEndpointID:" << m_nEndpointID << " device:" << int(m_eDeviceType)
                                                               << " local:" << dueAt << " remote:" << stamp);
}

bool CRecvChannel::CheckVideoDelay(int32_t localGap, int32_t peerGap) {
  if (m_nCurrJitterDelay > kShortDelayMs) return localGap >= peerGap;
  int count = 1;
  const int head = m_ring.ReadIndex();
  bool testComplete = true;
  if (!m_ring.Empty() && m_ring.State(head) == RtpPacketRing::kFilled && m_ring.Slot(head).GetExtendMark()) {
    count = m_ring.Slot(head).GetExtProfile();
    testComplete = count >= 1;
  }
  bool complete = true;
  if (testComplete) {
    for (int j = 0; j < count; ++j) {
      const int index = m_ring.Wrap(head + j);
      if (j >= m_ring.Filled() || m_ring.State(index) != RtpPacketRing::kFilled) {
        complete = false;
        break;
      }
    }
  }
  if (!complete) {
    m_nVideoDelayTime = kIncompleteFrameWaitMs;
  } else if (m_nVideoDelayTime >= kIncompleteWaitStepMs) {
    m_nVideoDelayTime -= kIncompleteWaitStepMs;
  }
  return static_cast<int64_t>(localGap) >= static_cast<int64_t>(peerGap) + m_nVideoDelayTime;
}

bool CRecvChannel::CanReadRtpFrameLocked() {
  if (m_ring.Length() == 0) return false;
  const int oldest = m_ring.OldestFilled();
  if (oldest < 0) return false;
  const uint32_t stamp = m_ring.Slot(oldest).GetTimeStamp();
  if (IsVideo() && m_pNotify && m_pNotify->GetRemoteTimeStamp() != 0) return CanReadVideoOnSharedBase(stamp);

  const uint32_t now = Now();
  const int32_t elapsed = Gap(now, m_ulFirstReadTime);
  const int32_t span = BufferedSpan(stamp);
  const int32_t delay = m_nCurrJitterDelay;
  // A frame is read when its time has come (the start delay since the first packet, then its
  // stamp on the channel's schedule) or when the buffer holds a whole delay after it.
  const uint32_t scheduled = m_bBuffering ? m_ulFirstReadTime + static_cast<uint32_t>(delay)
                                          : m_ulFirstReadTime + static_cast<uint32_t>(Gap(stamp, m_ulFirstRemoteStamp));
  const bool onTime = m_bBuffering ? elapsed >= delay : elapsed > Gap(stamp, m_ulFirstRemoteStamp);
  const bool bufferFull = span >= delay;
  if (!onTime && !bufferFull) return false;
  VideoLagsAudio(stamp);
  ApplyTimeBase(stamp, DueTime(now, onTime ? &scheduled : nullptr, span));
  return true;
}

int32_t CRecvChannel::MsUntilDue() const {
  platform::MutexLock guard(m_lock);
  if (m_ring.Length() == 0 || !m_pDecoder) return -1;
  const int oldest = m_ring.OldestFilled();
  if (oldest < 0) return -1;
  const uint32_t stamp = m_ring.Slot(oldest).GetTimeStamp();
  const uint32_t now = Now();
  int32_t left = 0;
  if (IsVideo() && m_pNotify && m_pNotify->GetRemoteTimeStamp() != 0) {
    // The shared base's schedule, with the hold of an incomplete head frame at short delays
    // (CheckVideoDelay); video behind it is due at once.
    const int32_t hold = m_nCurrJitterDelay > kShortDelayMs ? 0 : m_nVideoDelayTime;
    left = Gap(stamp, m_pNotify->GetRemoteTimeStamp()) + hold - Gap(now, m_pNotify->GetLocalTimeStamp());
  } else if (BufferedSpan(stamp) < m_nCurrJitterDelay) {
    // The channel's own schedule: the start delay, then the stamp (read once strictly past it).
    const int32_t elapsed = Gap(now, m_ulFirstReadTime);
    left = m_bBuffering ? m_nCurrJitterDelay - elapsed : Gap(stamp, m_ulFirstRemoteStamp) + 1 - elapsed;
  }
  return std::max(left, 0);
}

int32_t CRecvChannel::BufferedSpan(uint32_t headStamp) const {
  const int newest = m_ring.NewestFilled();
  return newest < 0 ? 0 : Gap(m_ring.Slot(newest).GetTimeStamp(), headStamp);
}

uint32_t CRecvChannel::DueTime(uint32_t now, const uint32_t* scheduled, int32_t span) const {
  // The time base is anchored at the moment the frame fell due, not at the pull that found it:
  // anchoring at the pull would add the pull's lateness (up to a mixer tick) at every refresh.
  uint32_t due = now;
  bool found = false;
  if (scheduled) {
    // Overdue by more than a delay on its schedule: the sender's stamps moved, the schedule
    // says nothing; start afresh from now.
    const int32_t overdue = Gap(now, *scheduled);
    if (overdue >= 0 && overdue <= m_nCurrJitterDelay) {
      due = *scheduled;
      found = true;
    }
  }
  if (span >= m_nCurrJitterDelay) {
    // The newest packet has just come: a frame a whole delay before it was due that much
    // earlier. A stale frame at the head of a backlog so anchors where the live stream plays,
    // not a backlog later.
    const uint32_t pushed = now - static_cast<uint32_t>(span - m_nCurrJitterDelay);
    if (!found || Gap(pushed, due) > 0) due = pushed;
  }
  return due;
}

bool CRecvChannel::IsDue(uint32_t stamp) {
  return CheckVideoDelay(Gap(Now(), m_pNotify->GetLocalTimeStamp()), Gap(stamp, m_pNotify->GetRemoteTimeStamp()));
}

bool CRecvChannel::HasPassed(uint32_t stamp) const {
  return Gap(Now(), m_pNotify->GetLocalTimeStamp()) >= Gap(stamp, m_pNotify->GetRemoteTimeStamp());
}

bool CRecvChannel::NewestDueKeyFrame(uint32_t& keyStamp) const {
  bool found = false;
  for (int j = 0, index = m_ring.ReadIndex(); j < m_ring.Filled(); ++j, index = m_ring.Wrap(index + 1)) {
    if (m_ring.State(index) != RtpPacketRing::kFilled) continue;
    const CRtpDataFrame& packet = m_ring.Slot(index);
    // A key frame's packets carry the marker; its first packet is the one that is no continuation.
    if (!packet.GetMarker() || RtpFrameAssembler::IsContinuation(packet)) continue;
    const uint32_t stamp = packet.GetTimeStamp();
    if (!HasPassed(stamp)) continue;
    if (!found || Gap(stamp, keyStamp) > 0) keyStamp = stamp;
    found = true;
  }
  return found;
}

bool CRecvChannel::CanReadVideoOnSharedBase(uint32_t stamp) {
  uint32_t keyStamp = 0;
  // Only video that is itself a second behind its time on the shared base catches up: video
  // behind the audio's stamps but on time (a slow pull) keeps every frame.
  const bool behindItsTime =
      BehindBase(Now(), m_pNotify->GetLocalTimeStamp(), stamp, m_pNotify->GetRemoteTimeStamp()) > m_videoLagLimitMs;
  if (VideoLagsAudio(stamp) && behindItsTime && NewestDueKeyFrame(keyStamp)) {
    // Catch up with the audio where pictures can resume: throw away the frames before the
    // newest key frame that is due, the head's time read afresh at each step. Without a due
    // key frame nothing is thrown away: the frames still decode and play, one per pull.
    bool discarded = false;
    for (;;) {
      const int head = m_ring.OldestFilled();
      if (head < 0 || Gap(keyStamp, m_ring.Slot(head).GetTimeStamp()) <= 0) break;
      unsigned length = 0;
      if (ReadRtpFrame(*m_pScratchFrame, length) == RtpFrameAssembler::kNothing) break;
      discarded = true;
    }
    // The frames thrown away leave the decoder's references behind: it waits for the key frame.
    if (discarded) m_bLossPending = true;
  }
  const int head = m_ring.OldestFilled();
  if (head < 0) return false;
  const uint32_t headStamp = m_ring.Slot(head).GetTimeStamp();
  if (!IsDue(headStamp)) return false;
  const uint32_t scheduled =
      m_pNotify->GetLocalTimeStamp() + static_cast<uint32_t>(Gap(headStamp, m_pNotify->GetRemoteTimeStamp()));
  ApplyTimeBase(headStamp, DueTime(Now(), &scheduled, BufferedSpan(headStamp)));
  return true;
}

int CRecvChannel::ReadRtpFrame(CRtpDataFrame& out, unsigned& length) {
  const int result = m_assembler.ReadRtpFrame(m_ring, out, length, m_nLost);
  if (result == RtpFrameAssembler::kFrame) m_bBuffering = false;  // a whole frame ends the start delay
  return result;
}

bool CRecvChannel::ReadFrame(QVMovieFrame*& frame, unsigned capacity, unsigned& length) {
  frame = nullptr;
  int result = RtpFrameAssembler::kNothing;
  bool lossPending = false;
  unsigned payload = 0;
  CDeCodecMgr* decoder = nullptr;
  IMediaProcess* hook = nullptr;
  {
    // One lock per pull: whether a frame is due, and taking it.
    platform::MutexLock guard(m_lock);
    if (!CanReadRtpFrameLocked() || !m_pDecoder) return false;
    result = ReadRtpFrame(*m_pWorkFrame, payload);
    lossPending = m_bLossPending;
    m_bLossPending = false;
    decoder = m_pDecoder.get();
    hook = m_pMediaHook;
  }
  // Decoding runs outside the lock; only this render thread uses the working frame.
  if (lossPending) {
    QVMovieFrame* none = nullptr;
    unsigned ignored = 0;
    decoder->DealPackLosted(none, ignored);
    if (none) none->release();
  }
  length = capacity;
  if (result == RtpFrameAssembler::kFrame) {
    if (!decoder->DeCodecRtpData(*m_pWorkFrame, static_cast<int>(payload), frame, length)) return false;
  } else if (result == RtpFrameAssembler::kLost) {
    if (!decoder->DealPackLosted(frame, length)) return false;
  } else {
    return false;
  }
  const bool play = m_bPlayState.load();
  if (frame && hook && play) hook->OnReadMediaData(m_nEndpointID, m_eDeviceType, frame, length, 0, nullptr);
  return play;
}

void CRecvChannel::CheckJitterDelay() {
  platform::MutexLock guard(m_lock);
  if (IsVideo() || m_ring.Length() == 0) return;
  const int oldest = m_ring.OldestFilled();
  const int newest = m_ring.NewestFilled();
  if (oldest < 0 || newest < 0) return;
  const int32_t span = Gap(m_ring.Slot(newest).GetTimeStamp(), m_ring.Slot(oldest).GetTimeStamp());
  if (span <= std::max(kAudioBacklogFloorMs, static_cast<int32_t>(kAudioBacklogOverDelay * m_nCurrJitterDelay))) return;
  unsigned length = 0;
  while (CanReadRtpFrameLocked() && ReadRtpFrame(*m_pScratchFrame, length) == RtpFrameAssembler::kFrame) {
  }
}

int CRecvChannel::CheckLostFrame(unsigned short* seqs, unsigned short* ages, int maximum, int reReportInterval,
                                 int firstReportAge) {
  platform::MutexLock guard(m_lock);
  if (m_ring.Length() == 0) return 0;
  return RtpLossList::CheckLostFrame(m_ring, IsVideo(), m_nCurrJitterDelay, Now(), seqs, ages, maximum,
                                     reReportInterval, firstReportAge, m_nRequested, &m_nMissing);
}

bool CRecvChannel::HasMissingPackets() const {
  platform::MutexLock guard(m_lock);
  return m_nMissing > 0;
}

bool CRecvChannel::GetRtpFrameData(unsigned short sequence, char* out, int& length) {
  platform::MutexLock guard(m_lock);
  if (!out || m_ring.Length() == 0) return false;
  const int newest = m_ring.NewestFilled();
  if (newest < 0) return false;
  const uint16_t d = RtpPacketRing::SeqDiff(m_ring.Slot(newest).GetSequenceNumber(), sequence);
  if (d >= m_ring.Length()) return false;
  const CRtpDataFrame& slot = m_ring.Slot(m_ring.Wrap(newest - d));
  if (slot.GetSequenceNumber() != sequence) return false;
  const int bytes = slot.GetFrameDataLen();
  if (bytes <= 0 || length < bytes) return false;
  std::memcpy(out, slot.GetBuffer(), static_cast<size_t>(bytes));
  length = bytes;
  return true;
}

bool CRecvChannel::GetChannelRecvState(int& received, int& dropped, int& requested, int& lost) {
  platform::MutexLock guard(m_lock);
  const uint32_t now = Now();
  if (m_nReceived <= 0 || Gap(now, m_ulLastStateReport) <= 5000) return false;
  received = m_nReceived;
  dropped = m_nDropped;
  requested = m_nRequested;
  lost = m_nLost;
  m_nReceived = m_nDropped = m_nRequested = m_nLost = 0;
  m_ulLastStateReport = now;
  return true;
}
