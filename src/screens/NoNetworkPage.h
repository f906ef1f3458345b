#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

// The page a web screen shows in place of its page while the network is down: a picture, the
// text "客官抱歉,网络加载失败,请检查您的网络设置..." and a "点击刷新" button, 285 × 206 pt,
// tagged 10001 inside the screen's view and centred on the content view (the web view), which
// ignores touches while the page shows. One page at most per host view. Main thread only.
class NoNetworkPage : public platform::ui::View {
 public:
  static constexpr int kTag = 10001;
  static constexpr platform::ui::Size kSize{285, 206};
  static constexpr char kFailureText[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
  static constexpr char kRefreshTitle[] = "点击刷新";

  class Key {
    friend class NoNetworkPage;
    Key() = default;
  };
  explicit NoNetworkPage(Key);
  std::string className() const override { return "NoNetworkPage"; }

  // The button stands partly below the page's 206 pt: touches anywhere on the page's parts
  // count as inside, so the button can be pressed.
  bool pointInside(platform::ui::Point p) const override;

  // Adds the page (centred on `content`, or on the host's bounds without one) unless the host
  // holds a view tagged 10001; `refresh` runs on a press of the button.
  static void addRefreshPage(platform::ui::View& host, const std::shared_ptr<platform::ui::View>& content,
                             std::function<void()> refresh);
  // Takes the view tagged 10001 out and lets `content` take touches again.
  static void removeRefreshPage(platform::ui::View& host, const std::shared_ptr<platform::ui::View>& content);
  // With network the page goes, without it the page comes.
  static void checkNetState(platform::ui::View& host, const std::shared_ptr<platform::ui::View>& content,
                            std::function<void()> refresh);

 private:
  void build(std::function<void()> refresh);
};
