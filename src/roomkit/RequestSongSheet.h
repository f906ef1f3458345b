#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "screens/BaseUIViewController.h"

// The song-request sheet (room chat subsystem), from the layout "QVRequestSongViewController".
// Main thread only.

class QVRequestSongViewControllerDelegate {
 public:
  virtual ~QVRequestSongViewControllerDelegate() = default;
  virtual void onRechargeButtonPressedWithRequestSongViewController() {}
  virtual void onRequestSongFinishedWithRequestSongViewController() {}
  virtual void onLackOfChargeWithRequestSongViewController() {}
};

class QVRequestSongViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVRequestSongViewControllerDelegate> delegate) = 0;
  // Slides the sheet in over `holder`.
  virtual void attachWithAnimationToHolderView(const std::shared_ptr<platform::ui::View>& holder) = 0;
};
