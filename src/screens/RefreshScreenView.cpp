/*
 * Builds the header above a refreshable list and switches its look between the three header
 * states. withFrame makes the object and then its subviews, since the other methods use the
 * labels, arrow and indicator without null checks. updateState changes the text at once and
 * animates the rest, while the time label gets its first text from updateTimeLabelDate.
 */
#include "screens/RefreshScreenView.h"

#include <ctime>
#include <numbers>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "screens/RefreshStateLabel.h"

namespace ui = platform::ui;

RefreshScreenView::RefreshScreenView(Key, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RefreshScreenView> RefreshScreenView::withFrame(const ui::Rect& frame) {
  auto view = std::make_shared<RefreshScreenView>(Key{}, frame);
  view->buildParts();
  return view;
}

void RefreshScreenView::buildParts() {
  const double h = bounds().height();
  const double midX = bounds().width() / 2;
  indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
  indicatorView_->setFrame({50, h - 35, 20, 20});
  addSubview(indicatorView_);

  arrowView_ = std::make_shared<ui::ImageView>(ui::Rect{50, h - 40, 21, 33});
  // The kit's lookup by name (the skin loader's "@2x" and "png" rule), which keeps the
  // extension apart from the ".bundle" folder.
  arrowView_->setImage(ui::Image::named(kArrowImageName));
  addSubview(arrowView_);

  const double labelHeight = kRefreshStateLabelSize.height;
  timeLabel_ = makeRefreshStateLabel({midX, h - labelHeight / 2});
  addSubview(timeLabel_);
  stateContentLabel_ = makeRefreshStateLabel({midX, h - labelHeight - labelHeight / 2});
  // Set by hand because updateState returns early for the state the header already starts in.
  stateContentLabel_->setText(refreshLabelContent(currentState_));
  addSubview(stateContentLabel_);
}

std::string RefreshScreenView::refreshLabelContent(RefreshHeaderState state) {
  switch (state) {
    case RefreshHeaderState::kPullToRefresh:
      return "下拉可以刷新哦~";
    case RefreshHeaderState::kReleaseToRefresh:
      return "松开即可刷新哦~";
    case RefreshHeaderState::kLoading:
      return "加载中,请稍候...";
  }
  // Reached just for a value outside the enum, such as one cast from an integer.
  return "";
}

std::string RefreshScreenView::updateTimeText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char written[32] = {};
  // The pattern writes 11 characters, for example "03-07 09:05", well within the buffer.
  std::strftime(written, sizeof written, "%m-%d %H:%M", &local);
  return std::string("更新于 ") + written;
}

void RefreshScreenView::updateState(RefreshHeaderState state) {
  // A table calls this for each scroll event of a drag; without this return the animation would
  // start again each time.
  if (state == currentState_) return;
  currentState_ = state;
  stateContentLabel_->setText(refreshLabelContent(state));
  ui::AnimationParams params;
  params.duration = kStateChangeSeconds;
  params.curve = ui::AnimationCurve::EaseOut;
  ui::animate(params, [&] {
    switch (state) {
      case RefreshHeaderState::kPullToRefresh:
        arrowView_->setHidden(false);
        // A full turn leaves the arrow as the image draws it, half a turn (below) puts it upside
        // down.
        arrowView_->setTransform(ui::AffineTransform::rotation(2 * std::numbers::pi));
        indicatorView_->stopAnimating();
        break;
      case RefreshHeaderState::kReleaseToRefresh:
        arrowView_->setHidden(false);
        arrowView_->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
        indicatorView_->stopAnimating();
        break;
      case RefreshHeaderState::kLoading:
        arrowView_->setHidden(true);
        indicatorView_->startAnimating();
        break;
    }
  });
}

void RefreshScreenView::updateTimeLabelDate() { timeLabel_->setText(updateTimeText(std::chrono::system_clock::now())); }
