#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"
#include "screens/BaseUIViewController.h"

// The flower send view of the gifts subsystem and the flight of one flower. Main thread only.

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
