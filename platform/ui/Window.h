#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

class ViewController;

// Window levels as the system orders them; any double is allowed.
inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

// The root of a view tree on the screen. Hidden until shown; once shown it is listed by the
// application (Application::windows()) for as long as somebody else holds it: the application
// knows windows weakly. Main thread only.
class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  std::string className() const override { return "UIWindow"; }

  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // Shows the window and makes it the key window.
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;

  // The controller whose view fills the window (ViewController.cpp). Setting one replaces the
  // old root's view with the new one's, sized to the window; the window holds the controller.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  std::shared_ptr<ViewController> rootViewController() const { return root_; }

 protected:
  void hiddenDidChange() override;

 private:
  double level_ = kWindowLevelNormal;
  std::shared_ptr<ViewController> root_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace platform::ui
