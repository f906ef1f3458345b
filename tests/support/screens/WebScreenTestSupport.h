#pragma once

#include <memory>
#include <string>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/AppFolders.h"
#include "platform/HTTPCookieStorage.h"
#include "screens/BaseUIWebViewController.h"
#include "support/TestSupport.h"

// A web screen that shows its web view over its whole view below a 64 pt bar.
class PayWebScreen : public BaseUIWebViewController {
 public:
  void viewDidLoad() override {
    BaseUIWebViewController::viewDidLoad();
    webView()->setFrame({0, 64, view()->bounds().width(), view()->bounds().height() - 64});
    view()->addSubview(webView());
  }
};

// The service as the web screens see it: the built-in base URL and the configured one (both
// `base`) and one trusted host; tokens and the configuration database in a sandbox of the
// process (the network configuration is made once per process). Restores the built-in base
// URL and the trusted hosts, and empties the cookie store, when it goes.
struct WebServiceSetting {
  std::string previousBaseUrl = NetConfiguration::defaultBaseUrl();
  std::vector<std::string> previousTrusted = NetConfiguration::trustedBaseUrlHosts();

  explicit WebServiceSetting(const std::string& base, const std::vector<std::string>& trusted = {}) {
    static testsupport::TempDir sandbox;  // lives as long as the configuration that uses it
    platform::AppFolders::setSandboxRoot(sandbox.path());
    NetConfiguration::setDefaultBaseUrl(base);
    NetConfiguration::setTrustedBaseUrlHosts(trusted);
    ConfigurationItem item = NetConfiguration::sharedNetConfig().configItem();
    item.base_url = base;
    NetConfiguration::sharedNetConfig().setConfigItem(item);
    platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
  }
  ~WebServiceSetting() {
    platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    NetConfiguration::setTrustedBaseUrlHosts(previousTrusted);
    NetConfiguration::setDefaultBaseUrl(previousBaseUrl);
  }
};
