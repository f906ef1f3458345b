#pragma once

#include <memory>

#include "gifts/GiftDataBase.h"
#include "gifts/GiftListUpdateCenter.h"
#include "roomkit/GiftResources.h"

class GiftDownLoadManager;

// The front of the gift catalogue and its animation resources (the room kit's
// GiftResourceManager): a sync asks for the catalogue (GiftListUpdateCenter), which the store
// rewrites in one transaction (GiftDataBase); a rewrite that held, or a catalogue found current,
// starts the resource downloads (GiftDownLoadManager). `isUpdating` runs from the sync's start
// until the rewrite ended, the catalogue was found current, or the request failed;
// `isLoadingList` while the request is out. A failed request is not retried in this run.
//
// Main thread only.
class GiftResourceFront : public GiftResourceManager,
                          public GiftDataBaseInsertCompletedDelegate,
                          public GiftCatalogueSyncHook,
                          public GiftListUpdateCompletedDelegate,
                          public std::enable_shared_from_this<GiftResourceFront> {
 public:
  static std::shared_ptr<GiftResourceFront> sharedManager();
  static std::shared_ptr<GiftResourceFront> make(std::shared_ptr<GiftDataBase> store,
                                                 std::shared_ptr<GiftListUpdateCenter> updateCenter,
                                                 std::shared_ptr<GiftDownLoadManager> downloads);
  GiftResourceFront(std::shared_ptr<GiftDataBase> store, std::shared_ptr<GiftListUpdateCenter> updateCenter,
                    std::shared_ptr<GiftDownLoadManager> downloads);

  // GiftResourceManager
  void updateGiftResourceData() override;
  std::optional<std::string> giftResourcePathWithGiftItem(const GiftItem& gift) override;
  void singleGiftDownloadGiftResourceWithGiftItem(const GiftItem& gift) override;
  bool isLoadingList() const override { return updateCenter_->isLoadingList(); }
  bool isUpdating() const override { return isUpdating_; }

  [[nodiscard]] bool isExistPathWithGiftItem(const GiftItem& gift) const;
  void downloadGiftResource();

  const std::shared_ptr<GiftDataBase>& giftDataBase() const { return store_; }
  const std::shared_ptr<GiftDownLoadManager>& giftDownLoadManager() const { return downloads_; }
  const std::shared_ptr<GiftListUpdateCenter>& giftListUpdateCenter() const { return updateCenter_; }

  // GiftDataBaseInsertCompletedDelegate, GiftCatalogueSyncHook, GiftListUpdateCompletedDelegate
  void giftDataBaseInsertCompleted() override;
  void giftCatalogueRewriteStarted() override { isUpdating_ = true; }
  void giftCatalogueRewriteEnded(bool allInserted) override;
  void giftListUpdateCompleted() override;
  void giftListUpdateFailed() override { isUpdating_ = false; }

 private:
  std::shared_ptr<GiftDataBase> store_;
  std::shared_ptr<GiftListUpdateCenter> updateCenter_;
  std::shared_ptr<GiftDownLoadManager> downloads_;
  bool isUpdating_ = false;
};
