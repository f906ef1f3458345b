/*
 * Answers the gift panels from the application's shared objects: the user session, the network
 * configuration, the wealth request, the gift database and the managers installed in the room
 * stores. The class keeps no state of its own, so a call reads its source at that moment and a
 * manager installed later is seen by the next call. The balance and the categories come back
 * through a completion, the rest as return values. A list the database cannot give becomes an
 * empty list, so callers see both cases alike.
 */
#include "gifts/panel/GiftPanelServices.h"

#include <any>

#include "dataservice/NetConfiguration.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "dataservice/WealthItem.h"
#include "gifts/GiftDataBase.h"
#include "gifts/panel/GiftSendChain.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomStores.h"

namespace {

class DefaultGiftPanelServices : public GiftPanelServices {
 public:
  [[nodiscard]] bool isLogin() const override { return UserManager::shareUserManager().isLogin(); }
  [[nodiscard]] std::shared_ptr<const UserItem> currentUser() const override {
    return UserManager::shareUserManager().userItem();
  }
  [[nodiscard]] bool networkReachable() const override {
    return NetConfiguration::sharedNetConfig().checkNetIsEnable();
  }

  void requestBalance(BalanceCompletion completed) override {
    // The answer outlives no one: the completion decides what is still there.
    auto target = std::make_shared<int>(0);
    // Two handlers follow: the first sorts a response into kCoins or kNoItems, the second reports
    // kFailed with an empty coin string.
    UserCenterRequests::getUserWealthRequestWithTarget(
        target,
        [completed, target](const ResponsePtr& r) {
          // A null response, a missing array and an empty array all count as kNoItems; past this
          // check front() is valid.
          if (!r || !r->returnDataArray || r->returnDataArray->empty()) {
            completed(BalanceAnswer::kNoItems, {});
            return;
          }
          // The pointer form of any_cast gives null instead of throwing when the first record has
          // another type, and that case also ends as kNoItems.
          const auto* wealth = std::any_cast<WealthItem>(&r->returnDataArray->front());
          if (wealth) {
            completed(BalanceAnswer::kCoins, wealth->kuvCoin);
          } else {
            completed(BalanceAnswer::kNoItems, {});
          }
        },
        [completed, target](const ResponsePtr& /*r*/) { completed(BalanceAnswer::kFailed, {}); });
  }

  void selectCategories(ListCompletion completed) override {
    GiftDataBase::sharedDataBase()->selectGiftCategoryNameWithcompleted(
        [completed = std::move(completed)](std::optional<std::vector<GiftItem>> list) {
          completed(list ? std::move(*list) : std::vector<GiftItem>{});
        });
  }
  std::vector<GiftItem> giftsOfCategory(const std::string& categoryId) override {
    return GiftDataBase::sharedDataBase()
        ->selectGiftListWithGiftCategoryID(categoryId)
        .value_or(std::vector<GiftItem>{});
  }
  std::optional<GiftItem> giftWithBaseGoodId(const std::string& baseGoodId) override {
    return GiftDataBase::sharedDataBase()->getGiftItemWithGiftId(baseGoodId);
  }
  [[nodiscard]] bool catalogueBusy() const override {
    const auto& resources = RoomStores::shared().giftResources;
    // Without a resources object the catalogue counts as not busy.
    return resources && (resources->isLoadingList() || resources->isUpdating());
  }
  [[nodiscard]] std::optional<std::string> requestSongGiftId() const override {
    return NetConfiguration::sharedNetConfig().configItem().requestSongGiftId;
  }
  [[nodiscard]] std::shared_ptr<PackageGiftManager> packageGifts() const override {
    return RoomStores::shared().packageGifts;
  }
  [[nodiscard]] std::shared_ptr<QVActivityManager> activityManager() const override {
    return RoomActivities::shared().activityManager;
  }
  [[nodiscard]] int32_t maxTypedCount() const override { return GiftCounts::kDefaultMaxTypedCount; }
};

}  // namespace

std::shared_ptr<GiftPanelServices> GiftPanelServices::makeDefault() {
  return std::make_shared<DefaultGiftPanelServices>();
}
