/*
 * Keeps a footer's text and spinner in step with one stored state: buildParts creates both parts
 * for the initial state, and updateState changes them together afterwards.
 */
#include "screens/LoadMoreScreenView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "screens/RefreshStateLabel.h"

namespace ui = platform::ui;

LoadMoreScreenView::LoadMoreScreenView(Key, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<LoadMoreScreenView> LoadMoreScreenView::withFrame(const ui::Rect& frame) {
  auto view = std::make_shared<LoadMoreScreenView>(Key{}, frame);
  // Must run before the view is handed out, since updateState uses both parts without a null
  // check.
  view->buildParts();
  return view;
}

void LoadMoreScreenView::buildParts() {
  indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
  // Placed once from the height at creation: in a 60 pt footer the spinner spans y 25 to 45.
  indicatorView_->setFrame({40, bounds().height() - 35, 20, 20});
  addSubview(indicatorView_);
  stateContentLabel_ = makeRefreshStateLabel({bounds().width() / 2, 21});
  stateContentLabel_->setText(loadingLabelContent(currentState_));
  addSubview(stateContentLabel_);
}

std::string LoadMoreScreenView::loadingLabelContent(LoadMoreState state) {
  switch (state) {
    case LoadMoreState::kNone:
      return "";
    case LoadMoreState::kPullToLoad:
      return "上拉加载更多";
    case LoadMoreState::kLoading:
      return "加载中…";
    case LoadMoreState::kAllLoaded:
      return "已经到底啦";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "";
}

void LoadMoreScreenView::updateState(LoadMoreState state) {
  if (state == currentState_) return;
  currentState_ = state;
  stateContentLabel_->setText(loadingLabelContent(state));
  if (state == LoadMoreState::kLoading) {
    indicatorView_->startAnimating();
  } else {
    indicatorView_->stopAnimating();
  }
}
