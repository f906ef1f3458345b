#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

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

 protected:
  void hiddenDidChange() override;

 private:
  double level_ = kWindowLevelNormal;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace platform::ui
