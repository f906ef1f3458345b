#pragma once

// Told when the user leaves the common in-app web page ("CommonWebViewController") with its back
// control; the home index asks for its banners again then. Held weakly. Main thread only.
class CommonWebViewControllerDelegate {
 public:
  virtual ~CommonWebViewControllerDelegate() = default;
  virtual void loadBannerData() {}
};
