#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace platform::ui

// Where a pull-to-refresh header stands.
enum class RefreshHeaderState : int32_t {
  kPullToRefresh = 0,     // "下拉可以刷新哦~", the arrow points down
  kReleaseToRefresh = 1,  // "松开即可刷新哦~", the arrow points up
  kLoading = 2,           // "加载中,请稍候...", the indicator spins
};

// The pull-to-refresh header above a refresh table's content: an arrow or a spinning
// indicator, the state's text, and the time of the last successful refresh under it.
// Main thread only.
class RefreshScreenView : public platform::ui::View {
 public:
  static constexpr char kArrowImageName[] = "RefreshTable.bundle/pull_arrow_down";
  static constexpr double kStateChangeSeconds = 0.3;

  static std::shared_ptr<RefreshScreenView> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class RefreshScreenView;
    Key() = default;
  };
  RefreshScreenView(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "RefreshScreenView"; }

  // The state text of a header state.
  static std::string refreshLabelContent(RefreshHeaderState state);
  // "更新于 MM-dd HH:mm" of `time` in local time.
  static std::string updateTimeText(std::chrono::system_clock::time_point time);

  RefreshHeaderState currentState() const { return currentState_; }
  RefreshHeaderState state() const { return currentState_; }
  // Nothing when unchanged; else the text at once and the arrow and indicator in 0.3 s.
  void updateState(RefreshHeaderState state);
  // Stamps the time label with now.
  void updateTimeLabelDate();

  const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<platform::ui::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<platform::ui::Label>& stateContentLabel() const { return stateContentLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  void buildParts();

  RefreshHeaderState currentState_ = RefreshHeaderState::kPullToRefresh;
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<platform::ui::ImageView> arrowView_;
  std::shared_ptr<platform::ui::Label> stateContentLabel_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
};
