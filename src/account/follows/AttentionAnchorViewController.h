#pragma once

#include <memory>
#include <string>

#include "account/follows/FollowedListViewController.h"

// The followed anchors: a row enters the room whose microphone the anchor holds, showing that
// anchor first; an anchor on no microphone (room "0") gets the alert instead. Removing a follow
// is announced (UserSubscribedListChangedNotification, then UserDeleteSubscribedNotification
// with the id as its object). Layout "AttentionAnchorViewController".
class AttentionAnchorViewController : public FollowedListViewController {
 public:
  static constexpr char kLayoutName[] = "AttentionAnchorViewController";
  static constexpr char kEmptyText[] = "还没有关注任何主播哦";
  static constexpr char kOffMicTitle[] = "温馨提示";
  static constexpr char kOffMicMessage[] = "该用户目前不在麦，换其他用户试试吧";

  static std::shared_ptr<AttentionAnchorViewController> make();
  AttentionAnchorViewController() : FollowedListViewController(kLayoutName) {}
  std::string className() const override { return "AttentionAnchorViewController"; }

 protected:
  void sendListRequest(bool fromCache, std::weak_ptr<void> target, ResponseHandler success,
                       ResponseHandler failure) override;
  void sendRemovalRequest(size_t row, std::weak_ptr<void> target, ResponseHandler success,
                          ResponseHandler failure) override;
  void fillCell(CollectionListCell& cell, size_t row) override;
  void enterRow(size_t row) override;
  std::string emptyText() const override { return kEmptyText; }
  void removalConfirmed(const ResponsePtr& response) override;
};
