#pragma once

#include <cstdint>
#include <deque>

// Round-trip statistics of one server over the last 90 s: each request that expects its
// send time echoed is recorded, each echo completes its record. Not locked: its owner
// serialises the calls.
class CPingState {
 public:
  static constexpr uint32_t kWindowMs = 90000;
  static constexpr int kMinRecordsForLoss = 6;

  void ResetStateInfo();
  uint16_t GetPingTime() const { return pingTime_; }
  uint16_t GetPingLostPercent() const { return lostPercent_; }
  bool IsHavePingData() const { return answeredCount_ > 0; }

  // Drops records older than the window, then the loss percent (with 6 records or more;
  // unanswered ones count as lost) and the mean round trip of the answered ones (when
  // there are any); each keeps its last value otherwise.
  void CalcNetworkState();
  // Computes the statistics, then records a request sent at `sendTime`.
  void AddSendPingRecord(uint32_t sendTime);
  // Completes the record of `sendTime`, searching from the newest: 1 when found (or
  // nothing is left to search), 0 when an earlier record ends the search first.
  int AddRecvPingRecord(uint32_t sendTime);

 private:
  struct Record {
    uint32_t sendTime;
    bool answered;
    uint16_t roundTrip;
  };

  uint16_t pingTime_ = 0;
  uint16_t lostPercent_ = 0;
  int answeredCount_ = 0;
  std::deque<Record> records_;
};
