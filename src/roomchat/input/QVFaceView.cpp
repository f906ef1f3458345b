/*
 * Wraps one emoticon in a button and passes its press on as the face's code and id. The factory
 * attaches the button and its target after construction, because both need the view to be held by
 * a shared pointer.
 */
#include "roomchat/input/QVFaceView.h"

#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

std::shared_ptr<QVFaceView> QVFaceView::make(const ui::Rect& frame, QVFaceItem item) {
  auto view = std::make_shared<QVFaceView>(frame, std::move(item));
  view->addSubview(view->button_);  // a view takes subviews once something holds it
  view->button_->addTarget(view, "onClickedFaceButton:", &QVFaceView::onClickedFaceButton,
                           ui::ControlEventTouchUpInside);
  return view;
}

QVFaceView::QVFaceView(const ui::Rect& frame, QVFaceItem item)
    : ui::View(frame), item_(std::move(item)), button_(ui::Button::withType(ui::ButtonType::Custom)) {
  // bounds and not the frame: the button is placed in the view's own coordinates.
  button_->setFrame(bounds());
  if (item_.normalFaceFileName)
    button_->setBackgroundImage(ui::Image::named(*item_.normalFaceFileName), ui::ControlStateNormal);
  if (item_.highlightFaceFileName) {
    button_->setBackgroundImage(ui::Image::named(*item_.highlightFaceFileName), ui::ControlStateHighlighted);
  }
}

void QVFaceView::onClickedFaceButton(ui::Control& /*sender*/) {
  // The press is dropped when the delegate is unset or already gone.
  if (auto delegate = delegate_.lock()) delegate->clickedFaceName(item_.faceName, item_.faceID);
}
