/*
 * Builds a count badge that shows either a number or a spinner. make() constructs the view and
 * then runs build(), which creates the label and the spinner; the setters use both without a null
 * check, so a badge must come from make(). Number and mode are independent: a number set while
 * waiting is kept in the detached label.
 */
#include "gifts/flowers/LiveFlowerNumberView.h"

namespace ui = platform::ui;

namespace {

constexpr ui::Color kBadgeColour = ui::Color::rgb255(226, 60, 60, 0.9);

}  // namespace

std::shared_ptr<LiveFlowerNumberView> LiveFlowerNumberView::make(const ui::Rect& frame) {
  auto badge = std::make_shared<LiveFlowerNumberView>(frame);
  badge->build();
  return badge;
}

LiveFlowerNumberView::LiveFlowerNumberView(const ui::Rect& frame) : ui::View(frame) {}

void LiveFlowerNumberView::build() {
  setUserInteractionEnabled(false);
  setBackgroundColor(kBadgeColour);
  // Half the height rounds the ends fully: a 20 x 20 badge gets a radius of 10 and is a circle.
  setCornerRadius(bounds().height() / 2);
  numberLabel_ = std::make_shared<ui::Label>(bounds());
  numberLabel_->setFont(ui::Font::boldSystemFont(11));
  numberLabel_->setTextAlignment(ui::TextAlignment::Center);
  numberLabel_->setTextColor(ui::Color::white());
  numberLabel_->setBackgroundColor(ui::Color::clear());
  addSubview(numberLabel_);
  activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::White);
  activityIndicatorView_->setHidesWhenStopped(true);
  activityIndicatorView_->setCenter(ui::Point{bounds().width() / 2 - 3, bounds().height() / 2});
  addSubview(activityIndicatorView_);
}

void LiveFlowerNumberView::setFlowerNumber(int64_t number) {
  flowerNumber_ = number;
  numberLabel_->setText(std::to_string(number));
}

void LiveFlowerNumberView::setType(int32_t type) {
  waiting_ = type == 0;
  if (waiting_) {
    activityIndicatorView_->startAnimating();
    // numberLabel_ still owns the label, so its text survives until it is added back.
    numberLabel_->removeFromSuperview();
  } else {
    activityIndicatorView_->stopAnimating();
    if (!numberLabel_->superview()) addSubview(numberLabel_);
  }
}
