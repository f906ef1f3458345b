#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"

class UserItem;
class PackageGiftManager;
class QVActivityManager;

// What the gift panels read of the application besides their room: the login and the current
// user, the coin balance, the gift catalogue, the package gifts, the activity manager, the
// network and the configured song-request gift. makeDefault() answers with the user session, the
// data service, the catalogue store and the room kit's installed managers; tests give their own.
// Main thread only; every answer arrives on the main thread.
class GiftPanelServices {
 public:
  enum class BalanceAnswer : int32_t { kCoins, kNoItems, kFailed };
  using BalanceCompletion = std::function<void(BalanceAnswer answer, const std::string& coins)>;
  using ListCompletion = std::function<void(std::vector<GiftItem>)>;

  virtual ~GiftPanelServices() = default;

  [[nodiscard]] virtual bool isLogin() const = 0;
  [[nodiscard]] virtual std::shared_ptr<const UserItem> currentUser() const = 0;
  [[nodiscard]] virtual bool networkReachable() const = 0;
  // The coin balance: the first balance record's coins, an answer without records, or a failure.
  virtual void requestBalance(BalanceCompletion completed) = 0;
  // The catalogue's categories (one gift each, in catalogue order).
  virtual void selectCategories(ListCompletion completed) = 0;
  // The gifts of one category, at once.
  [[nodiscard]] virtual std::vector<GiftItem> giftsOfCategory(const std::string& categoryId) = 0;
  [[nodiscard]] virtual std::optional<GiftItem> giftWithBaseGoodId(const std::string& baseGoodId) = 0;
  // The catalogue is being fetched or rewritten.
  [[nodiscard]] virtual bool catalogueBusy() const = 0;
  // The base goods id of the gift that pays a song request (the server's configuration).
  [[nodiscard]] virtual std::optional<std::string> requestSongGiftId() const = 0;
  [[nodiscard]] virtual std::shared_ptr<PackageGiftManager> packageGifts() const = 0;
  [[nodiscard]] virtual std::shared_ptr<QVActivityManager> activityManager() const = 0;
  // The largest count a user may type.
  [[nodiscard]] virtual int32_t maxTypedCount() const = 0;

  static std::shared_ptr<GiftPanelServices> makeDefault();
};
