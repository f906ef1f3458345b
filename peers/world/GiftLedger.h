#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace peers {

class ChatServer;

// One gift of a user's package as the world keeps it.
struct WorldPackageGift {
  int64_t goodsId = 0;
  int baseGiftId = 0;
  const char* name = "";
  const char* unit = "";
  const char* endTime = "";
  bool inLiveRoom = false;
  const char* tip = "";
  int64_t count = 0;  // what every user starts with
};

// What gifts cost in the loopback community: a catalogue gift takes its price times the count
// from the giver's coins (the wallet the service is given; without one every gift is free), a
// package gift takes the count from the giver's package. A refused gift takes nothing. The chat
// server asks before it relays a gift, so the room (the giver included) sees only paid gifts.
// Safe from the chat server's and the HTTP service's threads.
class GiftLedger {
 public:
  // Takes `coins` from the user when they hold that many; false (and nothing taken) otherwise.
  using Wallet = std::function<bool(const std::string& userId, int64_t coins)>;
  // Adds `coins` to the user's balance (a prize won).
  using Credit = std::function<void(const std::string& userId, int64_t coins)>;

  // The package every user starts with (the daily votes, and roses not offered in the room).
  static const std::vector<WorldPackageGift>& startingPackage();

  void setWallet(Wallet wallet);
  // Where coins won go: the same balances the wallet takes from. Without one a prize of coins
  // changes no balance.
  void setCredit(Credit credit);
  void credit(const std::string& userId, int64_t coins);
  // A catalogue gift of `count` (1 or more) of `baseGiftId`; an unknown gift is refused.
  bool payForGift(const std::string& userId, int baseGiftId, int64_t count);
  bool takeFromPackage(const std::string& userId, int64_t goodsId, int64_t count);
  [[nodiscard]] int64_t packageCount(const std::string& userId, int64_t goodsId) const;
  // The chat server asks `ledger` before relaying a gift.
  static void serve(const std::shared_ptr<GiftLedger>& ledger, ChatServer& server);

 private:
  [[nodiscard]] int64_t countLocked(const std::string& userId, int64_t goodsId) const REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  Wallet wallet_ GUARDED_BY(mutex_);
  Credit credit_ GUARDED_BY(mutex_);
  std::map<std::string, std::map<int64_t, int64_t>> taken_ GUARDED_BY(mutex_);  // user -> goods -> count
};

// The price in coins of a catalogue gift of the world (GiftRoutes.cpp), or none.
std::optional<int64_t> worldGiftPrice(int baseGiftId);

}  // namespace peers
