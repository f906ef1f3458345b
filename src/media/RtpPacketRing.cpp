#include "media/RtpPacketRing.h"

bool RtpPacketRing::Allocate(int n) {
  Free();
  if (n < 2) return false;
  slots_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) slots_.push_back(std::make_unique<CRtpDataFrame>(CRtpDataFrame::kMaxDatagram));
  states_.assign(static_cast<size_t>(n), kEmpty);
  reportTimes_.assign(static_cast<size_t>(n), 0);
  n_ = n;
  return true;
}

void RtpPacketRing::Free() {
  slots_.clear();
  states_.clear();
  reportTimes_.clear();
  n_ = read_ = write_ = 0;
  everRead_ = false;
  startOpen_ = false;
}

void RtpPacketRing::StoreAt(int index, const CRtpDataFrame& packet) {
  Slot(index) = packet;
  State(index) = kFilled;
  ReportTime(index) = 0;
}

RtpPacketRing::Insert RtpPacketRing::Put(const CRtpDataFrame& packet, uint16_t lastRead, bool& wasEmpty,
                                         int& discarded) {
  wasEmpty = false;
  discarded = 0;
  if (n_ < 2) return Insert::kRefused;
  const uint16_t seq = packet.GetSequenceNumber();
  auto leaveGapAndStore = [&](int gaps) {
    for (int i = 0; i < gaps; ++i) {
      State(write_) = kEmpty;
      ReportTime(write_) = 0;
      write_ = Wrap(write_ + 1);
    }
    StoreAt(write_, packet);
    write_ = Wrap(write_ + 1);
  };

  if (Empty()) {
    wasEmpty = true;
    const int before = Wrap(write_ - 1);
    const uint16_t d = SeqDiff(seq, lastRead);
    // The slot before the write index still holds the last packet read: keep the gap to it.
    const bool follows = everRead_ && Slot(before).GetSequenceNumber() == lastRead && d >= 1 && d <= kLargestKeptGap;
    leaveGapAndStore(follows ? d - 1 : 0);
    // Gaps kept after the last packet read fix the start; otherwise earlier packets may follow.
    startOpen_ = !follows;
    return Insert::kStored;
  }

  const int newestIndex = Wrap(write_ - 1);
  const uint16_t newest = Slot(newestIndex).GetSequenceNumber();
  const int filled = Filled();
  const uint16_t ahead = SeqDiff(seq, newest);
  if (ahead == 0) return Insert::kDuplicate;
  if (ahead < kHalfSequenceSpace) {
    // Ahead of the newest: accepted with gaps while the ring has room. A jump it cannot
    // hold (a long loss burst) starts the ring afresh rather than refusing everything after.
    if (filled + ahead + 1 < n_) {
      leaveGapAndStore(ahead - 1);
      return Insert::kStored;
    }
    if (ahead < kSmallJump) return Insert::kTooFar;  // the ring is full: the reader is behind
    for (int i = read_; i != write_; i = Wrap(i + 1)) {
      if (State(i) == kFilled) ++discarded;
      State(i) = kEmpty;
    }
    read_ = write_;
    wasEmpty = true;
    leaveGapAndStore(0);
    startOpen_ = true;
    return Insert::kReset;
  }
  const int behind = kSequenceSpace - ahead;
  if (behind >= filled) return PutBeforeStart(packet, lastRead, behind) ? Insert::kStored : Insert::kTooOld;
  const int index = Wrap(write_ - 1 - behind);
  if (State(index) == kFilled) return Insert::kDuplicate;
  StoreAt(index, packet);
  return Insert::kStored;
}

bool RtpPacketRing::PutBeforeStart(const CRtpDataFrame& packet, uint16_t lastRead, int behind) {
  if (!startOpen_) return false;           // a packet was read from the start: earlier ones are late
  const int back = behind - Filled() + 1;  // slots the start moves back
  if (back >= kReorderWindow || Filled() + back + 1 >= n_) return false;
  // A packet at or before the last one read was played (or given up) already.
  const uint16_t afterRead = SeqDiff(packet.GetSequenceNumber(), lastRead);
  if (everRead_ && (afterRead == 0 || afterRead >= kHalfSequenceSpace)) return false;
  for (int i = 1; i < back; ++i) {
    const int gap = Wrap(read_ - i);
    State(gap) = kEmpty;
    ReportTime(gap) = 0;
  }
  read_ = Wrap(read_ - back);
  StoreAt(read_, packet);
  return true;
}

int RtpPacketRing::OldestFilled() const {
  for (int i = read_; i != write_; i = (i + 1) % n_) {
    if (states_[static_cast<size_t>(i)] == kFilled) return i;
  }
  return -1;
}

int RtpPacketRing::NewestFilled(int stopAt) const {
  if (Empty()) return -1;
  int i = (write_ - 1 + n_) % n_;
  for (;;) {
    if (i == stopAt) return -1;
    if (states_[static_cast<size_t>(i)] == kFilled) return i;
    if (i == read_) return -1;
    i = (i - 1 + n_) % n_;
  }
}
