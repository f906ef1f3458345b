#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/RoomMediaRecords.h"
#include "media/CPingState.h"
#include "platform/Mutex.h"

class IMediaLibLink;

// Pings a set of servers (check tasks) every 3 s and answers their delay and loss.
class CSvrCheck {
 public:
  explicit CSvrCheck(IMediaLibLink* owner = nullptr) : owner_(owner) {}
  void SetOwner(IMediaLibLink* owner) { owner_ = owner; }

  // Stores the task under its server id; a new server gets fresh statistics, a known one
  // whose address or port changed has them reset. Answers 1.
  int AddSvrCheckTask(const STRU_SVR_ADDR_INFO& task);
  // With ping data: delay = half the mean round trip, loss percent; answers 1. Otherwise
  // 0 and the outputs are left alone.
  int GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& lossPercent);
  // Removes one task and its statistics; id 0 removes all. Answers 1.
  int DelSvrCheckTask(int serverId);
  // One ping to every server under check; false when there is no task.
  bool CheckWkr();
  // Takes the ping reply (81); other types are not taken.
  bool DealUdpData(uint16_t type, const char* payload, int length);
  void Close();
  // The addresses of every task, for the transport's sender filter.
  std::vector<sockaddr_in> GetTaskAddrs();
  // The task's server as a socket address; false when its address is not IPv4 text.
  static bool TaskAddress(const STRU_SVR_ADDR_INFO& task, sockaddr_in& to);

 private:
  IMediaLibLink* owner_;
  platform::Mutex lock_;
  std::map<int, STRU_SVR_ADDR_INFO> tasks_ GUARDED_BY(lock_);
  std::map<int, std::unique_ptr<CPingState>> stats_ GUARDED_BY(lock_);
};
