#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"
#include "screens/BaseUIViewController.h"

class QVGiftViewController;

// The gifts subsystem's panels and animation views that the room screen drives besides the gift
// panel itself (RoomPanels.h): the gift panel's delegate, the quick-gift button, the flower send
// view and its flight, and the prompt bar of a puzzle. The room screen is the delegate of each.
// Main thread only.

// ---- Gift panel delegate -------------------------------------------------------------------------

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
};

// ---- Quick-gift button ---------------------------------------------------------------------------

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

// ---- Flowers -------------------------------------------------------------------------------------

class QVFlowerSendViewControllerDelegate {
 public:
  virtual ~QVFlowerSendViewControllerDelegate() = default;
  // A flower was sent: YES when the room plays the flight.
  virtual bool presentAnimationRecieveSendFlower() { return false; }
  // YES when the room showed the text.
  virtual bool sendingflowerNumberInfomationWithTips(const std::string& /*text*/) { return false; }
  virtual void presentAnimationRecievesendPkVote() {}
  virtual void setFlowerViewState() {}
};

class QVFlowerSendViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVFlowerSendViewControllerDelegate> delegate) = 0;
  virtual void hidenFlowerView() = 0;
  virtual void showFlowerView() = 0;
  // Shows the user's flower count (0 for a guest).
  virtual void loadFlowerNumberView() = 0;
  virtual void setIsFlowerAnimating(bool animating) = 0;
};

class QVFlowerViewDelegate {
 public:
  virtual ~QVFlowerViewDelegate() = default;
  virtual void flowerAnimationDidFinished() {}
};

// One flower flying from its start point to its end point. It leaves its superview when it lands
// and then tells its delegate.
class QVFlowerImageView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  virtual void setStartPoint(platform::ui::Point point) = 0;
  virtual void setEndPoint(platform::ui::Point point) = 0;
  virtual void setDelegate(std::weak_ptr<QVFlowerViewDelegate> delegate) = 0;
  virtual void startAnimating() = 0;
};

// ---- Prompt bar of a puzzle ------------------------------------------------------------------------

// The bar that names the sender, the count and the gift of the puzzle now drawn ("PromptBarPlayView").
class PromptBarView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  // `completion` runs with YES once the bar is filled.
  virtual void playPromptAnimationWithSrcUserName(const std::string& name, int32_t count, const std::string& giftIcon,
                                                  std::function<void(bool)> completion) = 0;
};
