#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class Label;
}  // namespace platform::ui

// Where a load-more footer stands.
enum class LoadMoreState : int32_t {
  kNone = 0,        // no text
  kPullToLoad = 1,  // "上拉加载更多"
  kLoading = 2,     // "加载中…", the indicator spins
  kAllLoaded = 3,   // "已经到底啦": nothing more to load
};

// The load-more footer under a refresh table's content: the state's text and, while loading,
// a spinning indicator. Main thread only.
class LoadMoreScreenView : public platform::ui::View {
 public:
  static std::shared_ptr<LoadMoreScreenView> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class LoadMoreScreenView;
    Key() = default;
  };
  LoadMoreScreenView(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "LoadMoreScreenView"; }

  // The text of a footer state.
  static std::string loadingLabelContent(LoadMoreState state);

  LoadMoreState currentState() const { return currentState_; }
  LoadMoreState state() const { return currentState_; }
  // Nothing when unchanged; else the text, and the indicator spins only while loading.
  void updateState(LoadMoreState state);

  const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<platform::ui::Label>& stateContentLabel() const { return stateContentLabel_; }

 private:
  void buildParts();

  LoadMoreState currentState_ = LoadMoreState::kNone;
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<platform::ui::Label> stateContentLabel_;
};
