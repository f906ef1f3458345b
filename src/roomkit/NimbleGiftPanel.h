#pragma once

#include <memory>

#include "screens/BaseUIViewController.h"

class QVGiftViewController;

// The quick-gift button of the gifts subsystem. Main thread only.

class QVNimbleGiftViewControllerDelegate {
 public:
  virtual ~QVNimbleGiftViewControllerDelegate() = default;
  // The button was tapped with a remembered gift: YES when a gift panel can send it.
  virtual bool onReceivedNimbleGiftClick() { return false; }
  // The button was tapped with no remembered gift.
  virtual void onReceivedDefaultNimbleGiftClick() {}
  virtual void sendGiftFromNimbleGiftComplete() {}
};

class QVNimbleGiftViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVNimbleGiftViewControllerDelegate> delegate) = 0;
  // The gift panel that performs a one-tap send.
  virtual void setDelegate_QVGift(std::weak_ptr<QVGiftViewController> giftPanel) = 0;
};
