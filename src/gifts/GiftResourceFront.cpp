/*
 * Ties the gift store, the update centre and the download manager together and does little work of
 * its own. Calls from the room are passed on to the update centre or the download manager, and
 * callbacks from the store and the update centre come back here to clear the updating flag and,
 * for some of them, start the downloads. Instances have to come from make, since the constructor
 * alone registers no callbacks.
 */
#include "gifts/GiftResourceFront.h"

#include "gifts/GiftDownLoadManager.h"

std::shared_ptr<GiftResourceFront> GiftResourceFront::sharedManager() {
  static const std::shared_ptr<GiftResourceFront> instance =
      make(GiftDataBase::sharedDataBase(), GiftListUpdateCenter::sharedGiftListUpdateCenter(),
           GiftDownLoadManager::sharedManager());
  return instance;
}

std::shared_ptr<GiftResourceFront> GiftResourceFront::make(std::shared_ptr<GiftDataBase> store,
                                                           std::shared_ptr<GiftListUpdateCenter> updateCenter,
                                                           std::shared_ptr<GiftDownLoadManager> downloads) {
  auto front = std::make_shared<GiftResourceFront>(std::move(store), std::move(updateCenter), std::move(downloads));
  // Registered here and not in the constructor, because an object has no shared_ptr to itself
  // until make_shared has returned.
  front->store_->setDelegate(front);
  front->store_->setSyncHook(front);
  front->updateCenter_->setDelegate(front);
  return front;
}

GiftResourceFront::GiftResourceFront(std::shared_ptr<GiftDataBase> store,
                                     std::shared_ptr<GiftListUpdateCenter> updateCenter,
                                     std::shared_ptr<GiftDownLoadManager> downloads)
    : store_(std::move(store)), updateCenter_(std::move(updateCenter)), downloads_(std::move(downloads)) {}

void GiftResourceFront::updateGiftResourceData() {
  // Set before the request goes out, so that a callback arriving during the call would still be
  // the last to write the flag.
  isUpdating_ = true;
  updateCenter_->updateGiftListData();
}

std::optional<std::string> GiftResourceFront::giftResourcePathWithGiftItem(const GiftItem& gift) {
  // Checked first because the path below is dereferenced without a test of its own, and so that
  // only a gift whose file exists gets a newer use time.
  if (!downloads_->isExistGiftResourceFileWithGiftItem(gift)) return std::nullopt;
  downloads_->markUsedWithGiftItem(gift);  // asked for to be played: kept longest
  return downloads_->getGiftCompletePathWithGiftItem(gift)->string();
}

void GiftResourceFront::singleGiftDownloadGiftResourceWithGiftItem(const GiftItem& gift) {
  downloads_->downLoadRequestWithGiftItem(gift);
}

bool GiftResourceFront::isExistPathWithGiftItem(const GiftItem& gift) const {
  return downloads_->isExistGiftResourceFileWithGiftItem(gift);
}

void GiftResourceFront::downloadGiftResource() { downloads_->startDownload(); }

void GiftResourceFront::giftDataBaseInsertCompleted() {
  isUpdating_ = false;
  downloads_->startDownload();
}

void GiftResourceFront::giftCatalogueRewriteEnded(bool allInserted) {
  isUpdating_ = false;
  // The stamp is saved only for a catalogue that is now stored whole; otherwise the next launch
  // asks again with the old one.
  if (allInserted) updateCenter_->saveTimestamp(updateCenter_->timestamp());
}

void GiftResourceFront::giftListUpdateCompleted() {
  isUpdating_ = false;
  downloadGiftResource();
}
