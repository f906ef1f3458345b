#pragma once

#include <cstdint>
#include <memory>

#include "dataservice/GiftItem.h"
#include "roomkit/PanelReceivers.h"
#include "screens/BaseUIViewController.h"

class UserItem;

// The gift panel of the gifts subsystem as the room screen drives it. Main thread only.

class QVGiftViewControllerDelegate {
 public:
  virtual ~QVGiftViewControllerDelegate() = default;
  virtual void giftViewHideButtonDidSelected() {}
  // The panel's slide in or out ended.
  virtual void giftViewAnimationDifFinished(bool /*visible*/) {}
  virtual void rechargeButtonPressed() {}
  virtual void needLoginFirstWithGiftController() {}
  // A gift was tapped; NO when the user is a guest.
  virtual void giftItemDidClicked(bool /*loggedIn*/) {}
  // A send the quick-gift button asked for went out.
  virtual void sendGiftFromNimbleGiftComplete() {}
};

class QVGiftViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void loadWealtyInfo() = 0;
  // The user becomes the receiver of the next gift.
  virtual void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) = 0;
  // Rebuilds the receiver list after microphone changes.
  virtual void loadUserSelectInfo() = 0;
  virtual void setDelegate(std::weak_ptr<QVGiftViewControllerDelegate> delegate) = 0;
  // Whether the receiver is fixed by the room or chosen from the panel's list.
  virtual void setControllerType(ReceiverSource type) = 0;
  // Slides the panel in or out; the delegate hears giftViewAnimationDifFinished at the end.
  virtual void animationContentViewWithVisibility(bool visible) = 0;
  // Ends editing of the panel's number field; true when it was being edited (the press that asked
  // only closes the keyboard).
  virtual bool inputGiftNumberResignFirstResponder() = 0;
  // YES (the room sets it whenever it prepares the panel): a send of the panel may be remembered
  // by the quick-gift button.
  virtual void setNeedStoreToLocalDB(bool /*on*/) {}
  // The quick-gift button's send of `count` of `gift` to the performer on the shown microphone.
  virtual void onReceivedNimbleGiftClickWithItem(const GiftItem& /*gift*/, int32_t /*count*/) {}
};
