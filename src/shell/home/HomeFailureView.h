#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class View;
}

// The home pages' failure view: a transparent 205 × 160 view with the empty-list picture and a
// grey line under it; a tap on it runs `tapped`.
struct HomeFailureView {
  static constexpr double kWidth = 205;
  static constexpr double kHeight = 160;
  static std::shared_ptr<platform::ui::View> make(int tag, const std::string& text, std::function<void()> tapped);
};
