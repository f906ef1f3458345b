#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/View.h"

// The bar that names the sender, the count and the gift of the puzzle now drawn
// ("PromptBarPlayView", gifts subsystem). Main thread only.
class PromptBarView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  // `completion` runs with YES once the bar is filled.
  virtual void playPromptAnimationWithSrcUserName(const std::string& name, int32_t count, const std::string& giftIcon,
                                                  std::function<void(bool)> completion) = 0;
};
