#include "gifts/GiftListUpdateCenter.h"

#include "dataservice/GiftListRequests.h"
#include "dataservice/ResponseItem.h"
#include "gifts/GiftDataBase.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"

namespace {
constexpr char kTimestampKey[] = "updateGiftListTimestamp";
}  // namespace

std::shared_ptr<GiftListUpdateCenter> GiftListUpdateCenter::sharedGiftListUpdateCenter() {
  static const std::shared_ptr<GiftListUpdateCenter> instance = make(GiftDataBase::sharedDataBase());
  return instance;
}

std::shared_ptr<GiftListUpdateCenter> GiftListUpdateCenter::make(std::shared_ptr<GiftDataBase> store) {
  return std::make_shared<GiftListUpdateCenter>(std::move(store));
}

GiftListUpdateCenter::GiftListUpdateCenter(std::shared_ptr<GiftDataBase> store) : store_(std::move(store)) {}

void GiftListUpdateCenter::updateGiftListData() { requstListDataWithTimestamp(getTimestamp()); }

void GiftListUpdateCenter::requstListDataWithTimestamp(const std::string& timestamp) {
  isLoadingList_ = true;
  GiftListRequests::requestGiftListSendTimestamp(
      timestamp, weak_from_this(),
      platform::bindWeak(weak_from_this(), &GiftListUpdateCenter::requestGiftListDidSuccessSEL),
      platform::bindWeak(weak_from_this(), &GiftListUpdateCenter::requestGiftListDidFailSEL));
}

std::string GiftListUpdateCenter::getTimestamp() const {
  auto& defaults = platform::UserDefaults::standard();
  return defaults.hasKey(kTimestampKey) ? defaults.stringForKey(kTimestampKey) : "(null)";
}

void GiftListUpdateCenter::saveTimestamp(const std::string& timestamp) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(kTimestampKey, timestamp);
}

void GiftListUpdateCenter::requestGiftListDidSuccessSEL(const ResponsePtr& response) {
  isLoadingList_ = false;
  const GiftCatalogueReply* reply = nullptr;
  if (response && response->returnDataArray && !response->returnDataArray->empty()) {
    reply = std::any_cast<GiftCatalogueReply>(&response->returnDataArray->front());
  }
  if (!reply || reply->gifts.empty()) {
    // The catalogue is current: the stamp and the address halves stay as they are.
    if (auto delegate = delegate_.lock()) delegate->giftListUpdateCompleted();
    return;
  }
  timestamp_ = reply->timestamp;
  store_->setSuperGiftUrl_prefix(reply->superGiftPrefix);
  store_->setSuperGiftUrl_suffix(reply->superGiftSuffix);
  store_->insertGiftListDataWith(reply->gifts);
}

void GiftListUpdateCenter::requestGiftListDidFailSEL(const ResponsePtr& /*response*/) {
  isLoadingList_ = false;
  if (auto delegate = delegate_.lock()) delegate->giftListUpdateFailed();
}
