/*
 * Declares the rooms' variant of the follows list, which differs from the base only in its layout,
 * its empty text and the overridden steps. It keeps no state of its own: page, rows and pending
 * removal stay in the base class.
 */
#pragma once

#include <memory>
#include <string>

#include "account/follows/FollowedListViewController.h"

// The collected rooms: a row enters its room with no microphone user chosen.
// Layout "CollectionRoomViewController".
class CollectionRoomViewController : public FollowedListViewController {
 public:
  static constexpr char kLayoutName[] = "CollectionRoomViewController";
  static constexpr char kEmptyText[] = "还没有关注任何房间哦";

  static std::shared_ptr<CollectionRoomViewController> make();
  CollectionRoomViewController() : FollowedListViewController(kLayoutName) {}
  std::string className() const override { return "CollectionRoomViewController"; }

 protected:
  // The handlers belong to the base class, which takes in the rows and shows errors; an override
  // only chooses the request.
  void sendListRequest(bool fromCache, std::weak_ptr<void> target, ResponseHandler success,
                       ResponseHandler failure) override;
  void sendRemovalRequest(size_t row, std::weak_ptr<void> target, ResponseHandler success,
                          ResponseHandler failure) override;
  void fillCell(CollectionListCell& cell, size_t row) override;
  void enterRow(size_t row) override;
  std::string emptyText() const override { return kEmptyText; }
};
