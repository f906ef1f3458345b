#pragma once

#include <memory>
#include <string>

#include "screens/BaseUIViewController.h"

class UserItem;

// The performer strip over the video area (room chat subsystem). Main thread only.

// What the performer strip reports to the room screen (users are the performer, or null).
class QVAnchorInfoDispalyViewControllerDelegate {
 public:
  virtual ~QVAnchorInfoDispalyViewControllerDelegate() = default;
  virtual void didClickedSendGiftButton(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual void didClickedSendTextButton(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual bool updateUserSelecteInfoIfNeed() { return false; }
  virtual void refreshUserRankPkStateWithItem(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual bool needStartTimer() { return false; }
  virtual bool needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(const std::string& /*text*/) { return false; }
};

class QVAnchorInfoDispalyViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void updateFollowButtonTitleNeedRefreshUserInfo(bool refresh) = 0;
  virtual void updateMicUserInfo() = 0;
  virtual void updateInfoDictUserId() = 0;
  virtual void setMicIndexImageViewStatusIsShow(bool show) = 0;
  virtual void setDelegate(std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate) = 0;
};
