#pragma once

#include <memory>
#include <string>

#include "dataservice/RequestItem.h"

class GiftDataBase;
struct GiftCatalogueReply;

// Told how a catalogue request ended when no rewrite follows: the catalogue is current (the
// reply held no gifts), or the request failed.
class GiftListUpdateCompletedDelegate {
 public:
  virtual ~GiftListUpdateCompletedDelegate() = default;
  virtual void giftListUpdateCompleted() = 0;
  virtual void giftListUpdateFailed() {}
};

// Asks the server for the gift catalogue with the time stamp of the one the client holds, and
// hands a new catalogue to the store (which rewrites its table and reports to the front). The
// stamp of a new catalogue stays pending until the rewrite has succeeded, then it is saved under
// "updateGiftListTimestamp"; "(null)" is sent while none was ever saved.
//
// A reply is checked whole first (GiftCatalogueCheck.h): one that fails is logged and ends the
// sync as a failure, storing nothing. Before asking, a stored catalogue or stamp that fails the
// same check is dropped, so the service sends the whole catalogue again.
//
// Main thread only (the request's parser runs on the data service's thread and only builds the
// reply record).
class GiftListUpdateCenter : public std::enable_shared_from_this<GiftListUpdateCenter> {
 public:
  static std::shared_ptr<GiftListUpdateCenter> sharedGiftListUpdateCenter();
  static std::shared_ptr<GiftListUpdateCenter> make(std::shared_ptr<GiftDataBase> store);

  explicit GiftListUpdateCenter(std::shared_ptr<GiftDataBase> store);

  // Drops a damaged stored catalogue (dropStoredCatalogueIfDamaged), then asks.
  void updateGiftListData();
  // Empties the store and forgets the stamp when either fails the catalogue check; answers
  // whether it did.
  bool dropStoredCatalogueIfDamaged();
  void requstListDataWithTimestamp(const std::string& timestamp);
  // The saved stamp, or "(null)".
  [[nodiscard]] std::string getTimestamp() const;
  void saveTimestamp(const std::string& timestamp);

  // The stamp of the catalogue being written, until the rewrite ends.
  [[nodiscard]] const std::string& timestamp() const { return timestamp_; }
  [[nodiscard]] bool isLoadingList() const { return isLoadingList_; }
  void setDelegate(std::weak_ptr<GiftListUpdateCompletedDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  void requestGiftListDidSuccessSEL(const ResponsePtr& response);
  void requestGiftListDidFailSEL(const ResponsePtr& response);

  std::shared_ptr<GiftDataBase> store_;
  std::string timestamp_;
  bool isLoadingList_ = false;
  std::weak_ptr<GiftListUpdateCompletedDelegate> delegate_;
};
