/*
 * Keeps the user's package gifts in memory and answers the room's questions from that list. A
 * request fills the list, and its answer replaces the old one whole. A send only passes ids and a
 * count to the settings' callback and remembers the count; the list changes later, when the
 * success notification arrives and the remembered count is subtracted. Answers to requests and
 * sends each end in a posted change notification, on which listeners can read the counts again.
 * While a request is out, some of the counts read 0 although the old list is still held.
 */
#include "gifts/PackageGiftHolder.h"

#include <algorithm>
#include <limits>

#include "dataservice/GiftListRequests.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "foundation/StringFormatAdditions.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace {

void postChanged() { platform::NotificationCenter::defaultCenter().post(kPackageGiftNumberChangedNotification); }

int64_t decimal(const std::string& text) { return longLongValue(text); }

// The pointer returned points into the vector itself, so it holds only until the list is next
// changed; callers copy what they want to keep.
template <class Matches>
const GiftItem* firstOf(const std::vector<GiftItem>& gifts, Matches matches) {
  const auto it = std::find_if(gifts.begin(), gifts.end(), matches);
  return it == gifts.end() ? nullptr : &*it;
}

}  // namespace

std::shared_ptr<PackageGiftHolder> PackageGiftHolder::make(Settings settings) {
  auto holder = std::make_shared<PackageGiftHolder>(std::move(settings));
  auto& center = platform::NotificationCenter::defaultCenter();
  // The subscriptions are made here because the constructor has no weak pointer to offer yet.
  // Capturing weakly keeps them from holding the holder alive, and a notification that finds it
  // gone does nothing.
  const std::weak_ptr<PackageGiftHolder> weak = holder;
  holder->observers_.push_back(center.observe(UserLoginSuccessNotification, nullptr, [weak](const auto&) {
    if (auto self = weak.lock()) self->onLogin();
  }));
  holder->observers_.push_back(center.observe(NSUserLogOutNoticication, nullptr, [weak](const auto&) {
    if (auto self = weak.lock()) self->onLogout();
  }));
  holder->observers_.push_back(
      center.observe(QVLiveSendDailyVotesGiftSuccessNotificationName, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self) return;
        const auto* sent = n.value<std::shared_ptr<const PresentGoodsItem>>(kPresentGoodsIDNotificationItemKey);
        // A notification without an item, or with a null one, still goes through with an empty id,
        // so that sending is enabled again and the change is posted.
        self->onSendSucceeded(sent && *sent ? (*sent)->goodId : std::string());
      }));
  holder->observers_.push_back(
      center.observe(QVLiveSendDailyVotesGiftFailNotificationName, nullptr, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->onSendFailed();
      }));
  return holder;
}

PackageGiftHolder::PackageGiftHolder(Settings settings) : settings_(std::move(settings)) {}

void PackageGiftHolder::sendPackageGiftInfoRequest() {
  // One request at a time: a call while an answer is still awaited is dropped, not queued. That
  // includes the call a login makes.
  if (isLoading_) return;
  canSendDailyGift_ = true;
  // The flags are set before the request is made, so that an answer delivered at once would not be
  // overwritten by them.
  isLoading_ = true;
  showLiveGift_ = false;
  GiftListRequests::requestPackageGiftInfoSendtarget(
      weak_from_this(), platform::bindWeak(weak_from_this(), &PackageGiftHolder::requestSucceeded),
      platform::bindWeak(weak_from_this(), &PackageGiftHolder::requestFailed));
}

void PackageGiftHolder::requestSucceeded(const ResponsePtr& response) {
  isLoading_ = false;
  // Cleared before the answer is looked at, so a missing or empty array leaves no gifts from the
  // previous answer.
  packageItem_.reset();
  packageItemList_.clear();
  if (response && response->returnDataArray) {
    for (const auto& record : *response->returnDataArray) {
      // The pointer form of any_cast gives null for a record of another type, which is skipped
      // where the reference form would throw.
      if (const auto* gift = std::any_cast<GiftItem>(&record)) packageItemList_.push_back(*gift);
    }
  }
  if (const auto* live = firstOf(packageItemList_, [](const GiftItem& g) { return g.gift_InLiveRoom; })) {
    // Copied, not pointed to: later changes to the list, such as a count lowered after a send, do
    // not show in packageItem_.
    packageItem_ = *live;
    showLiveGift_ = true;
  }
  postChanged();
}

void PackageGiftHolder::requestFailed(const ResponsePtr& /*response*/) {
  isLoading_ = false;
  packageItemList_.clear();  // every count reads 0 until the next answer; packageItem stays
  postChanged();
}

void PackageGiftHolder::onLogin() {
  // An empty item stands in until the answer comes, whereas after a logout there is none at all.
  packageItem_ = GiftItem{};
  sendPackageGiftInfoRequest();
}

void PackageGiftHolder::onLogout() {
  packageItem_.reset();
  packageItemList_.clear();
}

void PackageGiftHolder::onSendSucceeded(const std::string& goodsId) {
  canSendDailyGift_ = true;
  for (auto& gift : packageItemList_) {
    // Only the first gift with this id is lowered, then the loop ends. With a remembered count of
    // 3, a gift with 5 left goes to 2.
    if (gift.gift_goodId.value_or("") != goodsId) continue;
    // A confirmed send larger than the count left leaves 0, never a negative count.
    gift.gift_Num = gift.gift_Num >= sendGiftNumber_ ? gift.gift_Num - sendGiftNumber_ : 0;
    break;
  }
  postChanged();
}

void PackageGiftHolder::onSendFailed() {
  canSendDailyGift_ = true;
  postChanged();
}

std::optional<std::vector<GiftItem>> PackageGiftHolder::getPackageItemList() const {
  // An empty list is reported as nothing, so a caller cannot tell an answer without gifts from no
  // answer yet.
  if (packageItemList_.empty()) return std::nullopt;
  return packageItemList_;
}

std::optional<std::vector<GiftItem>> PackageGiftHolder::getUseablePackageItemList() const {
  std::vector<GiftItem> useable;
  std::copy_if(packageItemList_.begin(), packageItemList_.end(), std::back_inserter(useable),
               [](const GiftItem& g) { return g.gift_Num > 0; });
  if (useable.empty()) return std::nullopt;
  return useable;
}

int64_t PackageGiftHolder::getToaleNumOfPackageGift() const {
  int64_t sum = 0;
  // Unlike the two counts below, this sum does not read 0 during a request: it still adds up the
  // old list.
  for (const auto& gift : packageItemList_) sum += gift.gift_Num;
  return sum;
}

int32_t PackageGiftHolder::getOnlyPackageGiftNum() const {
  if (isLoading_) return 0;
  // Added up as a 32-bit count, as the badge shows it.
  uint32_t sum = 0;
  for (const auto& gift : packageItemList_) {
    // Gifts of 3 and 4 offered in the live room and one of 5 that is not give 7. The sum is
    // unsigned because signed overflow would be undefined, while this wraps.
    if (gift.gift_InLiveRoom) sum += static_cast<uint32_t>(gift.gift_Num);
  }
  return static_cast<int32_t>(sum);
}

int64_t PackageGiftHolder::getPackageNumWithItemID(const std::string& goodsId) const {
  if (isLoading_) return 0;
  const auto* gift =
      firstOf(packageItemList_, [&](const GiftItem& g) { return g.gift_goodId.value_or("") == goodsId; });
  return gift ? gift->gift_Num : 0;
}

std::optional<GiftItem> PackageGiftHolder::getPackageGiftItemWithID(const std::string& baseGoodId) const {
  const auto* gift =
      firstOf(packageItemList_, [&](const GiftItem& g) { return g.gift_baseGoodId.value_or("") == baseGoodId; });
  if (!gift) return std::nullopt;
  return *gift;
}

std::optional<std::string> PackageGiftHolder::getGiftIconPathWithItemID(const std::string& baseGoodId) const {
  const auto gift = getPackageGiftItemWithID(baseGoodId);
  if (!gift || !settings_.iconCachePath) return std::nullopt;
  return settings_.iconCachePath(gift->gift_Icon.value_or(""));
}

std::optional<std::string> PackageGiftHolder::getGiftToastTipsWithItemID(const std::string& goodsId) const {
  const auto* gift =
      firstOf(packageItemList_, [&](const GiftItem& g) { return g.gift_goodId.value_or("") == goodsId; });
  if (!gift) return std::nullopt;
  return gift->gift_Toast;
}

void PackageGiftHolder::sendGiftWithNumber(int64_t count, const std::string& userId) {
  // Takes the first live room gift that has a count. When there is none the send still goes out,
  // with both ids "0".
  const auto* gift = firstOf(packageItemList_, [](const GiftItem& g) { return g.gift_InLiveRoom && g.gift_Num != 0; });
  sendGiftWithNumber(count, userId, gift ? gift->gift_goodId.value_or("0") : "0",
                     gift ? gift->gift_baseGoodId.value_or("0") : "0");
}

void PackageGiftHolder::sendGiftWithNumber(int64_t count, const std::string& userId, const std::string& goodsId,
                                           const std::string& baseGoodsId) {
  // Brought into range before it is narrowed to 32 bits: -5 is sent as 0, and 3000000000 as
  // 2147483647.
  const int64_t clamped = std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max());
  if (settings_.send) {
    settings_.send(decimal(goodsId), static_cast<int32_t>(decimal(baseGoodsId)), static_cast<int32_t>(clamped),
                   decimal(userId));
  }
  // Stays false until a success or failure notification arrives or a new list is requested. The
  // count is kept because the success handler takes only the goods id from its notification and
  // subtracts this number.
  canSendDailyGift_ = false;
  sendGiftNumber_ = count;
}
