#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/RequestItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/GiftResources.h"

// The user's package gifts (the room kit's PackageGiftManager): the list of the last answer of
// "user/getpackagegiftinfo.do", the first gift of it offered in the live room, and the counts in
// step with the chat server's answers to the user's own sends. One per run, made by app/; the
// start-up asks it for the list, the room screen again each time it loads, a login again.
//
// Requests are held weakly: an answer after the holder went is dropped. Main thread only.
class PackageGiftHolder : public PackageGiftManager, public std::enable_shared_from_this<PackageGiftHolder> {
 public:
  struct Settings {
    // Sends a package gift through the room (the live manager's daily-votes send).
    std::function<void(int64_t goodsId, int32_t baseGoodsId, int32_t count, int64_t receiverId)> send;
    // Where the picture cache keeps (or will keep) an icon URL.
    std::function<std::optional<std::string>(const std::string& url)> iconCachePath;
  };
  // Subscribes to logins, logouts and the send answers; asks for nothing yet.
  static std::shared_ptr<PackageGiftHolder> make(Settings settings);
  explicit PackageGiftHolder(Settings settings);

  // PackageGiftManager
  void sendPackageGiftInfoRequest() override;
  std::optional<std::vector<GiftItem>> getPackageItemList() const override;
  std::optional<std::vector<GiftItem>> getUseablePackageItemList() const override;
  std::optional<GiftItem> getPackageGiftItem() const override { return packageItem_; }
  bool showGiftInLiveRoom() const override { return showLiveGift_; }
  int64_t getToaleNumOfPackageGift() const override;
  int32_t getOnlyPackageGiftNum() const override;
  int64_t getPackageNumWithItemID(const std::string& goodsId) const override;
  std::optional<GiftItem> getPackageGiftItemWithID(const std::string& baseGoodId) const override;
  std::optional<std::string> getGiftIconPathWithItemID(const std::string& baseGoodId) const override;
  std::optional<std::string> getGiftToastTipsWithItemID(const std::string& goodsId) const override;
  void sendGiftWithNumber(int64_t count, const std::string& userId) override;
  void sendGiftWithNumber(int64_t count, const std::string& userId, const std::string& goodsId,
                          const std::string& baseGoodsId) override;
  bool canSendDailyGift() const override { return canSendDailyGift_; }

  [[nodiscard]] bool isLoading() const override { return isLoading_; }
  [[nodiscard]] int64_t sendGiftNumber() const { return sendGiftNumber_; }

 private:
  void requestSucceeded(const ResponsePtr& response);
  void requestFailed(const ResponsePtr& response);
  void onLogin();
  void onLogout();
  void onSendSucceeded(const std::string& goodsId);
  void onSendFailed();

  Settings settings_;
  std::vector<GiftItem> packageItemList_;
  std::optional<GiftItem> packageItem_ = GiftItem{};
  bool canSendDailyGift_ = true;
  bool isLoading_ = false;
  bool showLiveGift_ = false;
  int64_t sendGiftNumber_ = 0;
  std::vector<platform::ObserverToken> observers_;
};
