/*
 * Keeps two maps under one lock, both keyed by server id: the servers to ping and the ping
 * statistics of each. CheckWkr sends the pings and records their send times, DealUdpData books
 * each reply in the same statistics, and GetSvrCheckState reads delay and loss from them. Tasks
 * and statistics are added and erased together, so a late reply for a removed server finds no
 * entry.
 */
#include "media/CSvrCheck.h"

#include <arpa/inet.h>

#include <cstring>

#include "media/CBaseNetWork.h"
#include "media/IMediaLibLink.h"
#include "media/MediaTrace.h"
#include "media/STRU_CL_MS_PING.h"

namespace {

// The comparison ends at the terminator or at the end of the array, so leftover bytes behind the
// text do not count as a changed address.
bool SameAddress(const STRU_SVR_ADDR_INFO& a, const STRU_SVR_ADDR_INFO& b) {
  return a.port == b.port && strncmp(a.address, b.address, sizeof(a.address)) == 0;
}

}  // namespace

int CSvrCheck::AddSvrCheckTask(const STRU_SVR_ADDR_INFO& task) {
  platform::MutexLock lock(lock_);
  auto known = tasks_.find(task.serverId);
  auto& stats = stats_[task.serverId];
  if (!stats) {
    stats = std::make_unique<CPingState>();
  } else if (known != tasks_.end() && !SameAddress(known->second, task)) {
    // Samples from the old address would distort the delay and loss of the new one.
    stats->ResetStateInfo();
  }
  tasks_[task.serverId] = task;
  return 1;
}

int CSvrCheck::GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& lossPercent) {
  platform::MutexLock lock(lock_);
  auto it = stats_.find(serverId);
  if (it == stats_.end() || !it->second->IsHavePingData()) return 0;
  // A mean round trip of 90 is reported as a delay of 45.
  delay = static_cast<uint16_t>(it->second->GetPingTime() / 2);
  lossPercent = it->second->GetPingLostPercent();
  return 1;
}

int CSvrCheck::DelSvrCheckTask(int serverId) {
  if (serverId == 0) {
    // Close takes the lock itself, so it is called before this method locks.
    Close();
    return 1;
  }
  platform::MutexLock lock(lock_);
  tasks_.erase(serverId);
  stats_.erase(serverId);
  return 1;
}

bool CSvrCheck::TaskAddress(const STRU_SVR_ADDR_INFO& task, sockaddr_in& to) {
  to = sockaddr_in{};
  to.sin_family = AF_INET;
  to.sin_port = htons(task.port);
  // The extra zero byte ends the text even when it fills the whole field, as inet_pton needs.
  char address[sizeof(task.address) + 1] = {};
  std::memcpy(address, task.address, sizeof(task.address));
  return inet_pton(AF_INET, address, &to.sin_addr) == 1;
}

std::vector<sockaddr_in> CSvrCheck::GetTaskAddrs() {
  platform::MutexLock lock(lock_);
  std::vector<sockaddr_in> out;
  for (const auto& [id, task] : tasks_) {
    sockaddr_in to;
    if (TaskAddress(task, to)) out.push_back(to);
  }
  return out;
}

bool CSvrCheck::CheckWkr() {
  platform::MutexLock lock(lock_);
  if (tasks_.empty()) return false;
  STRU_CL_MS_PING_RQ ping;
  if (owner_) {
    ping.roomId = owner_->GetRoomId();
    ping.userId = owner_->GetUserId();
    ping.sessionKey = owner_->GetSessionKey();
  }
  for (auto& [serverId, stats] : stats_) {
    ping.serverId = serverId;
    ping.sendTime = CBaseNetWork::GetTickCount();
    auto task = tasks_.find(serverId);
    if (task == tasks_.end()) continue;
    stats->AddSendPingRecord(ping.sendTime);
    char buffer[512];
    const int length = ping.Pack(buffer, sizeof(buffer));
    sockaddr_in to;
    if (!TaskAddress(task->second, to)) continue;
    if (owner_ && length > 0) owner_->SendUdpCtrlData(buffer, length, to, false, 1);
  }
  return true;
}

bool CSvrCheck::DealUdpData(uint16_t type, const char* payload, int length) {
  if (type != STRU_CL_MS_PING_RS::kType) return false;
  platform::MutexLock lock(lock_);
  STRU_CL_MS_PING_RS reply;
  if (reply.UnPack(payload, length)) {
    auto it = stats_.find(reply.serverId);
    if (it != stats_.end()) {
      it->second->AddRecvPingRecord(reply.sendTime);
      return true;
    }
  }
  MEDIA_TRACE(2, "CSvrCheck::DealUdpData unmatched ping reply");
  // A ping reply counts as taken even when it cannot be unpacked or its server is no longer
  // checked.
  return true;
}

void CSvrCheck::Close() {
  platform::MutexLock lock(lock_);
  stats_.clear();
  tasks_.clear();
}
