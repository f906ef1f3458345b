#pragma once

#include <memory>

namespace platform::ui {

class ScrollView;
class View;

// The two thin bars that show where the bounds are within the content while it moves: a
// vertical one along the right edge and a horizontal one along the bottom, each as long as the
// bounds' share of the content. They are subviews of the scroll view only while it moves
// (taking no touches), as on the phone. Owned by its scroll view. Main thread only.
class ScrollIndicators {
 public:
  static constexpr double kThickness = 2.5;
  static constexpr double kInset = 2;
  static constexpr double kMinimumLength = 7;

  // Shows, places or takes away the bars for the scroll view's state.
  void update(ScrollView& scroll, bool moving);
  const std::shared_ptr<View>& vertical() const { return vertical_; }
  const std::shared_ptr<View>& horizontal() const { return horizontal_; }

 private:
  std::shared_ptr<View> vertical_;
  std::shared_ptr<View> horizontal_;
};

}  // namespace platform::ui
