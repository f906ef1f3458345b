#pragma once

#include "platform/ui/WebView.h"

// The web view of the application's web screens: the kit's web view as it is.
class QVUIWebView : public platform::ui::WebView {
 public:
  using platform::ui::WebView::WebView;
  std::string className() const override { return "QVUIWebView"; }
};
