#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/CChannelConfig.h"
#include "media/CDeCodecMgr.h"
#include "media/CRtpDataFrame.h"
#include "media/RtpFrameAssembler.h"
#include "media/RtpPacketRing.h"
#include "platform/Mutex.h"

class IMediaProcess;
class ITimeStampNotify;
class QVMovieFrame;
#include "media/GUID.h"

// Receives one media stream (the audio or the video of one speaker) and plays it out as a
// jitter buffer: packets are ordered in a ring, a frame is due after the start delay and by
// the sender's time stamps (video also against the speaker's audio), its packets are joined
// and decoded, and the decoded frame goes to the media hook. Also lists missing packets for
// loss reports and keeps recent packets for a server that asks for them again.
//
// Threads:
// - InsertRtpFrame: the transport's receive thread (through the RTP stack).
// - ReadFrame, CheckJitterDelay: the channel's play device thread (the video render device or
//   the audio mixer), one thread per channel. ReadFrame decodes outside the lock: the working
//   frame and the decoder are used by that thread only.
// - CheckLostFrame, GetChannelRecvState, GetRtpFrameData: the session thread (loss reports,
//   state reports, resends asked for by the server).
// - CreateChannel, CloseChannel, SetJitterTime, SetExtMediaProcessing, SetDeviceGuid: the stack,
//   under its endpoint-list lock, while no play device holds the channel (lock order: endpoint
//   list, play device, channel).
// - SetPlayState / GetPlayState, GetChannelID: any thread (atomics).
// m_lock, a plain mutex taken once per call (a pull takes it once to decide and to take the
// frame), guards the ring, the assembler, the timing fields and the statistics. The time base
// shared with the speaker's other channel lives in the ITimeStampNotify, which locks itself.
//
// Time stamps and local times are 32-bit millisecond clocks, compared by their signed 32-bit
// difference, so both wrap without disturbing the ordering.
class CRecvChannel {
 public:
  CRecvChannel(long long endpointId, ITimeStampNotify* notify);
  ~CRecvChannel();
  CRecvChannel(const CRecvChannel&) = delete;
  CRecvChannel& operator=(const CRecvChannel&) = delete;

  // Sizes the ring and opens the decoder; 1 on success, 0 (channel left closed) otherwise.
  int CreateChannel(unsigned char device, CChannelConfig* config);
  void CloseChannel();

  void SetChannelID(unsigned id) { m_ulChannelID = id; }
  unsigned GetChannelID() const { return m_ulChannelID; }
  unsigned char GetDeviceType() const { return m_eDeviceType; }
  long long GetEndpointID() const { return m_nEndpointID; }

  void SetJitterTime(unsigned ms);
  // Audio catch-up: drops due frames while the buffer holds far more than the delay.
  void CheckJitterDelay();
  // Copies the packet into the ring; true when it was stored. `openedGap`, when given, says
  // whether packets before it are now missing (the loss reports have something to ask for).
  bool InsertRtpFrame(CRtpDataFrame* packet, bool* openedGap = nullptr);
  void SetExtMediaProcessing(IMediaProcess* hook);
  void SetPlayState(bool on) { m_bPlayState.store(on); }
  bool GetPlayState() const { return m_bPlayState.load(); }
  // Produces the next due frame (one reference, the caller's) and hands it to the hook.
  // True when a frame was produced and the play state is on.
  bool ReadFrame(QVMovieFrame*& frame, unsigned capacity, unsigned& length);
  // Milliseconds until ReadFrame has a frame to produce by the head frame's schedule (0: due
  // now); -1 while nothing is buffered. The play device sleeps that long.
  int32_t MsUntilDue() const;
  int CheckLostFrame(unsigned short* seqs, unsigned short* ages, int maximum, int reReportInterval, int firstReportAge);
  // Whether packets were missing at the last CheckLostFrame or went missing since.
  bool HasMissingPackets() const;
  bool GetRtpFrameData(unsigned short sequence, char* out, int& length);
  // Statistics since the last answer; answers at most once per 5 s.
  bool GetChannelRecvState(int& received, int& dropped, int& requested, int& lost);
  const CDeviceConfig* GetDeviceConfig();
  void SetDeviceGuid(const GUID* guid);

  int QueueLength() const { return m_ring.Length(); }
  int CurrentJitterDelay() const { return m_nCurrJitterDelay; }
  int MaxJitterDelay() const { return m_nMaxJitterDelay; }
  int FrameSize() const { return m_nFrameSize; }

 private:
  static uint32_t Now();
  bool IsVideo() const { return m_eDeviceType == 1; }
  void CloseChannelLocked() REQUIRES(m_lock);
  bool CanReadRtpFrameLocked() REQUIRES(m_lock);
  // Assembles the next frame.
  int ReadRtpFrame(CRtpDataFrame& out, unsigned& length) REQUIRES(m_lock);
  bool CheckVideoDelay(int32_t localGap, int32_t peerGap) REQUIRES(m_lock);
  bool VideoLagsAudio(uint32_t stamp) REQUIRES(m_lock);
  // Sets the channel's time base (and the speaker's shared one when it is unset or old) to
  // the frame of `stamp` falling due at `dueAt`.
  void ApplyTimeBase(uint32_t stamp, uint32_t dueAt) REQUIRES(m_lock);
  // When the head frame, read now, fell due: at its scheduled time (when its schedule made it
  // due) or because the buffer holds `span` ms after it, a whole delay or more.
  uint32_t DueTime(uint32_t now, const uint32_t* scheduled, int32_t span) const REQUIRES(m_lock);
  // Sender time from the head frame to the newest buffered packet.
  int32_t BufferedSpan(uint32_t headStamp) const REQUIRES(m_lock);
  // Video timed by the speaker's shared base: whether the head frame is due, after a catch-up
  // when the video lags the audio.
  bool CanReadVideoOnSharedBase(uint32_t stamp) REQUIRES(m_lock);
  // Whether the frame of `stamp` is due (with the hold of an incomplete head frame), and
  // whether its time on the shared base has come (nothing else).
  bool IsDue(uint32_t stamp) REQUIRES(m_lock);
  bool HasPassed(uint32_t stamp) const REQUIRES(m_lock);
  // The stamp of the newest buffered key frame whose time has come.
  bool NewestDueKeyFrame(uint32_t& keyStamp) const REQUIRES(m_lock);

  RtpPacketRing m_ring;
  mutable platform::Mutex m_lock;
  std::unique_ptr<CRtpDataFrame> m_pWorkFrame;
  std::unique_ptr<CRtpDataFrame> m_pScratchFrame;  // frames thrown away by a catch-up
  int m_nFrameSize = 0;
  bool m_bBuffering = true;
  RtpFrameAssembler m_assembler{false};
  uint32_t m_ulFirstReadTime = 0;
  uint32_t m_ulFirstRemoteStamp = 0;
  bool m_bHasTimeBase = false;  // the first frame read set the two fields above
  int m_nCurrJitterDelay = 120;
  int m_nMaxJitterDelay = 480;
  int m_nVideoDelayTime = 0;
  uint32_t m_ulLastStateReport = 0;
  int m_nReceived = 0;
  int m_nDropped = 0;
  int m_nRequested = 0;
  // Slots waiting for their packet: counted by the last loss check, raised by a gap an insert opens.
  int m_nMissing = 0;
  int m_nLost = 0;
  long long m_nEndpointID;
  std::atomic<unsigned> m_ulChannelID{0};
  unsigned char m_eDeviceType = 0;
  uint8_t m_codecId = 0;
  std::atomic<bool> m_bPlayState{true};
  IMediaProcess* m_pMediaHook = nullptr;
  std::unique_ptr<CDeCodecMgr> m_pDecoder;
  ITimeStampNotify* m_pNotify;
  // Video behind its audio and its own time by more than this (ms of sender time) catches up.
  const int32_t m_videoLagLimitMs;
  // Set when the ring was emptied by a jump: the decoder is told of the loss before the
  // next frame, so video waits for a key frame.
  bool m_bLossPending = false;
  std::unique_ptr<GUID> m_pDeviceGuid;
};
