/*
 * Takes one catalogue sync from the saved stamp to the store. updateGiftListData first drops a
 * damaged stored catalogue, then sends the stamp; the reply or the failure comes back to one of
 * two handlers, each of which clears isLoadingList_. A reply without gifts, a refused one and a
 * failure end with a call to the delegate. An accepted one leaves its stamp in timestamp_, not yet
 * saved, and ends here with the store's insert.
 */
#include "gifts/GiftListUpdateCenter.h"

#include "dataservice/GiftListRequests.h"
#include "dataservice/ResponseItem.h"
#include "gifts/GiftCatalogueCheck.h"
#include "gifts/GiftDataBase.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"

namespace {
constexpr char kTimestampKey[] = "updateGiftListTimestamp";

// Why a reply's catalogue may not be stored: its gifts, its stamp or its address halves.
std::optional<std::string> replyFault(const GiftCatalogueReply& reply) {
  if (auto fault = giftCatalogueFault(reply.gifts)) return fault;
  const std::pair<const char*, const std::string*> texts[] = {{"time stamp", &reply.timestamp},
                                                              {"address prefix", &reply.superGiftPrefix},
                                                              {"address suffix", &reply.superGiftSuffix}};
  for (const auto& [name, text] : texts) {
    if (auto fault = giftTextFault(*text)) return std::string("the ") + name + " " + *fault;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<GiftListUpdateCenter> GiftListUpdateCenter::sharedGiftListUpdateCenter() {
  static const std::shared_ptr<GiftListUpdateCenter> instance = make(GiftDataBase::sharedDataBase());
  return instance;
}

std::shared_ptr<GiftListUpdateCenter> GiftListUpdateCenter::make(std::shared_ptr<GiftDataBase> store) {
  return std::make_shared<GiftListUpdateCenter>(std::move(store));
}

GiftListUpdateCenter::GiftListUpdateCenter(std::shared_ptr<GiftDataBase> store) : store_(std::move(store)) {}

void GiftListUpdateCenter::updateGiftListData() {
  // The drop comes first because it may remove the stamp that the next line reads: an old stamp
  // sent with an emptied store could bring a reply without gifts.
  dropStoredCatalogueIfDamaged();
  requstListDataWithTimestamp(getTimestamp());
}

bool GiftListUpdateCenter::dropStoredCatalogueIfDamaged() {
  auto& defaults = platform::UserDefaults::standard();
  std::optional<std::string> fault;
  if (defaults.hasKey(kTimestampKey)) {
    if (auto stampFault = giftTextFault(defaults.stringForKey(kTimestampKey))) fault = "the time stamp " + *stampFault;
  }
  if (!fault) {
    // The catalogue is read back only if the stamp passed, since one fault is enough to drop both.
    // A store that gives no list is not at fault.
    const auto stored = store_->selectAllGiftList();
    if (stored) fault = giftCatalogueFault(*stored);
  }
  if (!fault) return false;
  // Without its stamp the service sends the whole catalogue again.
  platform::Log::error("gift catalogue: the stored catalogue is dropped and asked for again (%s)", fault->c_str());
  if (!store_->dropCatalogue()) platform::Log::error("gift catalogue: the stored catalogue could not be emptied");
  // The stamp goes even if the store could not be emptied, so the next request still asks for
  // everything.
  defaults.removeObjectForKey(kTimestampKey);
  return true;
}

void GiftListUpdateCenter::requstListDataWithTimestamp(const std::string& timestamp) {
  isLoadingList_ = true;
  // Both callbacks are bound to weak_from_this, which is empty unless a shared_ptr owns the
  // centre, so create it through make.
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
    // The pointer form of any_cast gives null for an entry of another type instead of throwing, so
    // that case joins the missing and the empty reply below.
    reply = std::any_cast<GiftCatalogueReply>(&response->returnDataArray->front());
  }
  if (!reply || reply->gifts.empty()) {
    // The catalogue is current: the stamp and the address halves stay as they are.
    if (auto delegate = delegate_.lock()) delegate->giftListUpdateCompleted();
    return;
  }
  if (auto fault = replyFault(*reply)) {
    // Nothing of it is stored: the old catalogue, its stamp and its address halves stay.
    platform::Log::error("gift catalogue: the reply is refused: %s", fault->c_str());
    if (auto delegate = delegate_.lock()) delegate->giftListUpdateFailed();
    return;
  }
  // The stamp and the address halves are set before the insert, so they are in place for whoever
  // is told that the rewrite has ended.
  timestamp_ = reply->timestamp;
  store_->setSuperGiftUrl_prefix(reply->superGiftPrefix);
  store_->setSuperGiftUrl_suffix(reply->superGiftSuffix);
  store_->insertGiftListDataWith(reply->gifts);
}

void GiftListUpdateCenter::requestGiftListDidFailSEL(const ResponsePtr& /*response*/) {
  isLoadingList_ = false;
  if (auto delegate = delegate_.lock()) delegate->giftListUpdateFailed();
}
