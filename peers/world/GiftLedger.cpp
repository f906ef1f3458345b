/*
 * Settles a gift's cost through the cashier that serve installs: a package gift goes to
 * takeFromPackage, a catalogue gift to payForGift. Package spending is stored as amounts taken,
 * and what is left is worked out from the starting package. One mutex guards that record and both
 * callbacks, which are copied under it and called after its release, so a callback may use the
 * ledger again.
 */
#include "peers/world/GiftLedger.h"

#include <limits>
#include <memory>

#include "peers/ChatServer.h"

namespace peers {

const std::vector<WorldPackageGift>& GiftLedger::startingPackage() {
  static const std::vector<WorldPackageGift> gifts = {
      {9001, 301, "每日票", "张", "2026-12-31 23:59:59", true, "投票成功，谢谢支持", 10},
      {9002, 101, "玫瑰", "朵", "2026-12-20 23:59:59", false, "玫瑰已送出", 3},
  };
  return gifts;
}

void GiftLedger::setWallet(Wallet wallet) {
  platform::MutexLock lock(mutex_);
  wallet_ = std::move(wallet);
}

void GiftLedger::setCredit(Credit credit) {
  platform::MutexLock lock(mutex_);
  credit_ = std::move(credit);
}

void GiftLedger::credit(const std::string& userId, int64_t coins) {
  Credit credit;
  {
    platform::MutexLock lock(mutex_);
    credit = credit_;
  }
  if (credit && coins > 0) credit(userId, coins);
}

bool GiftLedger::payForGift(const std::string& userId, int baseGiftId, int64_t count) {
  const auto price = worldGiftPrice(baseGiftId);
  if (!price || count <= 0) return false;
  // Dividing first keeps the product below in range: at price 100, a count above max / 100 is
  // refused before it can overflow.
  if (*price > 0 && count > std::numeric_limits<int64_t>::max() / *price) return false;
  Wallet wallet;
  {
    platform::MutexLock lock(mutex_);
    wallet = wallet_;
  }
  return !wallet || wallet(userId, *price * count);
}

// Goods 9002 start at 3, so after 2 are taken this gives 1. Goods outside the starting package
// start at 0, so every take of them is refused.
int64_t GiftLedger::countLocked(const std::string& userId, int64_t goodsId) const {
  int64_t start = 0;
  for (const auto& g : startingPackage()) {
    if (g.goodsId == goodsId) start = g.count;
  }
  const auto user = taken_.find(userId);
  if (user == taken_.end()) return start;
  const auto goods = user->second.find(goodsId);
  return goods == user->second.end() ? start : start - goods->second;
}

int64_t GiftLedger::packageCount(const std::string& userId, int64_t goodsId) const {
  platform::MutexLock lock(mutex_);
  return countLocked(userId, goodsId);
}

bool GiftLedger::takeFromPackage(const std::string& userId, int64_t goodsId, int64_t count) {
  platform::MutexLock lock(mutex_);
  // Check and booking share one lock, so two takes at once can't both spend the last gift.
  if (count <= 0 || count > countLocked(userId, goodsId)) return false;
  taken_[userId][goodsId] += count;
  return true;
}

void GiftLedger::serve(const std::shared_ptr<GiftLedger>& ledger, ChatServer& server) {
  // The captured pointer keeps the ledger alive as long as the cashier.
  server.setGiftCashier([ledger](int64_t userId, int64_t giftId, int32_t baseGiftId, int32_t count, bool package) {
    const std::string user = std::to_string(userId);
    return package ? ledger->takeFromPackage(user, giftId, count) : ledger->payForGift(user, baseGiftId, count);
  });
}

}  // namespace peers
