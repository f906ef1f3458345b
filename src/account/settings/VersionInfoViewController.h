#pragma once

#include <memory>
#include <string>

#include "platform/ObserverToken.h"
#include "screens/BaseUIViewController.h"

// The guide pages once more: the screen puts them over its view when it loads and, when they
// announce that they closed, drops them and pops itself (one screen, not animated). The guide
// comes from GuidePages (the app shell's); without one the screen stays empty with its way back
// through the stack. No menu row opens it. Main thread only.
class VersionInfoViewController : public BaseUIViewController {
 public:
  static std::shared_ptr<VersionInfoViewController> make();
  std::string className() const override { return "VersionInfoViewController"; }

  void viewDidLoad() override;
  // Below the status bar: the view starts 20 pt down and is as much shorter (until the stack,
  // which lays every pushed page over its whole area, places it).
  void initBaseData();
  void showGuidingPage();
  void guidanceViewPageDismiss();

  [[nodiscard]] const std::shared_ptr<platform::ui::ViewController>& guidanceViewController() const {
    return guidanceViewController_;
  }

 private:
  std::shared_ptr<platform::ui::ViewController> guidanceViewController_;
  platform::ObserverToken guideDismissed_;
};
