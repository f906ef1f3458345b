#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/CRtpDataFrame.h"

// The packet store of a receive channel: a ring of slots in sequence order with gaps left
// for packets that have not arrived. Not locked: the channel holds its lock around every call.
class RtpPacketRing {
 public:
  enum SlotState : uint8_t { kEmpty = 0, kFilled = 1, kReported = 2 };  // 2 and more: reported
  // A step ahead shorter than this that finds no room is refused (the ring is full); a
  // longer jump that finds no room empties the ring.
  static constexpr int kSmallJump = 20;
  // Until a slot is read, a packet fewer than this many slots before the start moves the start
  // back: the packet that arrived first may have overtaken the stream's real first packets.
  static constexpr int kReorderWindow = 20;
  enum class Insert { kStored, kDuplicate, kTooFar, kTooOld, kRefused, kReset };

  // RTP sequence numbers are 16 bits and wrap: a distance b - a (mod 65536) below half the
  // space means b is ahead of a, at or above it b is behind by kSequenceSpace - distance.
  static constexpr int kSequenceSpace = 0x10000;
  static constexpr uint16_t kHalfSequenceSpace = 0x8000;
  // When the ring has run dry, a packet at most this many sequence numbers after the last one
  // read keeps the gap to it (the missing packets may still come); a larger step starts the
  // buffered span afresh (kept from the original engine).
  static constexpr uint16_t kLargestKeptGap = 9;

  // Sequence distance b - a modulo 65536.
  static uint16_t SeqDiff(uint16_t b, uint16_t a) { return static_cast<uint16_t>(b - a); }

  // Allocates n slots that each hold the largest datagram.
  bool Allocate(int n);
  void Free();

  int Length() const { return n_; }
  int ReadIndex() const { return read_; }
  int WriteIndex() const { return write_; }
  bool Empty() const { return read_ == write_; }
  int Filled() const { return n_ ? (write_ - read_ + n_) % n_ : 0; }
  int Wrap(int index) const { return ((index % n_) + n_) % n_; }

  CRtpDataFrame& Slot(int index) { return *slots_[static_cast<size_t>(index)]; }
  const CRtpDataFrame& Slot(int index) const { return *slots_[static_cast<size_t>(index)]; }
  uint8_t& State(int index) { return states_[static_cast<size_t>(index)]; }
  uint8_t State(int index) const { return states_[static_cast<size_t>(index)]; }
  uint32_t& ReportTime(int index) { return reportTimes_[static_cast<size_t>(index)]; }

  // Stores a packet in sequence order. `lastRead` is the sequence number of the last packet
  // read; `wasEmpty` tells the caller that the ring had run dry (buffering starts again).
  // A packet before the start is taken while nothing was read since the start was set by
  // the packet that arrived first, and it comes after the last packet read.
  // A jump ahead that the ring cannot hold empties it (kReset, the packet is stored as the
  // new head) and `discarded` says how many unread slots went with it.
  Insert Put(const CRtpDataFrame& packet, uint16_t lastRead, bool& wasEmpty, int& discarded);

  // Takes the slot at the read index out of the buffered span.
  void Advance() {
    State(read_) = kEmpty;
    read_ = Wrap(read_ + 1);
    everRead_ = true;
    startOpen_ = false;
  }

  // First slot with a packet from the read index forward, or -1.
  int OldestFilled() const;
  // Last slot with a packet searching back from the slot before the write index, stopping
  // before `stopAt` (-1: the read index is the last slot looked at), or -1.
  int NewestFilled(int stopAt = -1) const;

 private:
  void StoreAt(int index, const CRtpDataFrame& packet);
  // Moves the read index back so that `packet` becomes the head, leaving gaps up to the
  // old head; false when the packet is not one that may still be played.
  bool PutBeforeStart(const CRtpDataFrame& packet, uint16_t lastRead, int behind);

  std::vector<std::unique_ptr<CRtpDataFrame>> slots_;
  std::vector<uint8_t> states_;
  std::vector<uint32_t> reportTimes_;
  int n_ = 0;
  int read_ = 0;
  int write_ = 0;
  // Until a slot is read, the slot before the write index holds no packet that was read.
  bool everRead_ = false;
  // The start of the buffered span is where the first packet to arrive was put (the ring was
  // empty, or emptied by a jump), and nothing has been read from it yet.
  bool startOpen_ = false;
};
