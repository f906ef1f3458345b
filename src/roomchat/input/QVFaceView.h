#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "roomchat/input/QVFaceArray.h"

// Told which face key was pressed. Held weakly.
class QVFaceViewDelegate {
 public:
  virtual ~QVFaceViewDelegate() = default;
  virtual void clickedFaceName(const std::string& faceName, const std::string& faceID) = 0;
};

// One face key: a plain button filling the view, showing the face's normal and highlighted
// pictures; a touch that ends inside it tells the delegate the face's code and id. Main thread
// only.
class QVFaceView : public platform::ui::View {
 public:
  static std::shared_ptr<QVFaceView> make(const platform::ui::Rect& frame, QVFaceItem item);
  QVFaceView(const platform::ui::Rect& frame, QVFaceItem item);

  std::string className() const override { return "QVFaceView"; }

  const QVFaceItem& item() const { return item_; }
  void setDelegate(std::weak_ptr<QVFaceViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<platform::ui::Button>& button() const { return button_; }

  void onClickedFaceButton(platform::ui::Control& sender);

 private:
  QVFaceItem item_;
  std::weak_ptr<QVFaceViewDelegate> delegate_;
  std::shared_ptr<platform::ui::Button> button_;
};
