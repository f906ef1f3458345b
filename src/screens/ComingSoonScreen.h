#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/BaseUIViewController.h"

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

// The stand-in of a screen that a later subsystem builds: a top bar with the screen's title and
// a back button (shown while the screen sits above another on the root stack), and a line that
// says what will be here. So a road into a screen not built yet never ends on a blank page or
// without a way back. Calls made to the stand-in are recorded for tests ("name(args)").
//
// Main thread only.
class ComingSoonScreen : public BaseUIViewController {
 public:
  static constexpr double kTopBarHeight = 44;
  static constexpr char kComingSoonText[] = "该功能即将开放,敬请期待";

  explicit ComingSoonScreen(std::string title, std::vector<std::string> parameters = {});
  std::string className() const override { return "ComingSoonScreen"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void hideBackButton();
  const std::string& title() const { return title_; }
  const std::vector<std::string>& parameters() const { return parameters_; }
  std::vector<std::string> calls;
  void record(std::string call) { calls.push_back(std::move(call)); }

  // Builds the page into `owner`'s view: top bar, title, back button, the coming-soon line.
  // The back button pops `owner`.
  static void buildPage(BaseUIViewController& owner, const std::string& title);

 private:
  std::string title_;
  std::vector<std::string> parameters_;
};
