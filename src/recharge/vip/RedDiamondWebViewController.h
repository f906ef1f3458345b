#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIWebViewController.h"

// The small web screen of the red-diamond information pages: a title over the page, which is
// loaded when the view loads and again each time the screen is shown. Layout
// "RedDiamondWebViewController". Main thread only.
class RedDiamondWebViewController : public BaseUIWebViewController {
 public:
  static constexpr char kLayoutName[] = "RedDiamondWebViewController";
  static std::shared_ptr<RedDiamondWebViewController> make(const std::string& title, const std::string& urlString);
  RedDiamondWebViewController() : BaseUIWebViewController(kLayoutName) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void didFailLoadWithError(platform::ui::WebView& webView, const platform::ui::WebError& error) override;
  void backButtonEvent(platform::ui::Control& sender);

  [[nodiscard]] const std::string& titleStr() const { return titleStr_; }

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::View> contentView;

 private:
  std::string titleStr_;
  std::string firstUrl_;
};
