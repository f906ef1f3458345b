#pragma once

#include <memory>

#include "platform/ui/WebView.h"
#include "screens/BaseUIViewController.h"

// The terms of service: the package's "KuvKuvServProvision.html" shown in a web view (no data
// detection), its text size brought down once loaded. Layout "ServProvisionViewController".
// Main thread only.
class ServProvisionViewController : public BaseUIViewController, public platform::ui::WebViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ServProvisionViewController";
  static constexpr char kTermsFile[] = "KuvKuvServProvision.html";
  static constexpr char kTextSizeScript[] =
      "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '70%'";

  static std::shared_ptr<ServProvisionViewController> make();
  ServProvisionViewController() : BaseUIViewController(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void backButtonEvent();
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;

  std::shared_ptr<platform::ui::WebView> contentWeb;
};
