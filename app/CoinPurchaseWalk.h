#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ObserverToken.h"

namespace platform {
class Timer;
}
class QVLiveRoomViewController;
class QVNavigationController;
class RechargeIAPViewController;

// The main job's coin purchase, once the room is entered: the room's recharge page (the coin
// list, by the entry rule), the cheapest coins bought from the store (a script approves
// headless, a dialog asks at the window), and the balance printed before and after; snapshots
// of the coin list and of the success alert. Progress is printed as "kuvkuv: coins ...".
// Main thread only.
class CoinPurchaseWalk : public std::enable_shared_from_this<CoinPurchaseWalk> {
 public:
  using Snapshot = std::function<void(const std::string& name, const std::string& what)>;

  CoinPurchaseWalk(std::shared_ptr<QVNavigationController> navigation, Snapshot snapshot);
  ~CoinPurchaseWalk();

  void start(const std::shared_ptr<QVLiveRoomViewController>& room);
  // Back to the room: the alert closes and the coin list pops. The walk does so itself once the
  // balance after the purchase was asked for, and then calls `onBack`.
  void stop();
  void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
  // From the start until the walk is back in the room.
  bool covers() const { return covers_; }
  bool accepted() const { return accepted_; }

 private:
  void waitForList();
  void buy();
  void answered(bool accepted);
  void printBalance(const char* when);

  std::shared_ptr<QVNavigationController> navigation_;
  Snapshot snapshot_;
  std::weak_ptr<RechargeIAPViewController> screen_;
  std::shared_ptr<platform::Timer> poll_;
  platform::ObserverToken success_;
  std::function<void()> onBack_;
  bool covers_ = false;
  bool bought_ = false;
  bool accepted_ = false;
};
