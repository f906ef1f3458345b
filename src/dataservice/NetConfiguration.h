#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/HTTPCookieStorage.h"
#include "dataservice/StringDict.h"
#include "platform/Mutex.h"

namespace platform {
class Reachability;
}

inline constexpr char NetEnvironmentChangedNotification[] = "NetEnvironmentChangedNotification";
inline constexpr char SystemConfigurationInformationNotification[] = "SystemConfigurationInformationNotification";

// The client's network configuration: the current init configuration, the common
// request headers every request copies, the network kind and its change notices.
// Header changes and copies never overlap: both take the same lock.
class NetConfiguration {
 public:
  static NetConfiguration& sharedNetConfig();
  ~NetConfiguration();
  NetConfiguration(const NetConfiguration&) = delete;
  NetConfiguration& operator=(const NetConfiguration&) = delete;

  StringDict commonRequestHeaders() const;
  void addRequestHeaderWithTokenAndKuvID();
  void addRequestHeaderGuestID();
  void addRequestHeaderWithGrayscale();
  void addCommonRequestHeaderValue(const std::string& value, const std::string& key);
  void configCommonRequestHeader(const StringDict& headers);

  // The common values as web cookies for a page's domain, put into the shared store
  // (each replacing the stored cookie of its name, whatever its domain).
  void configCommonHTTPCookies(const std::string& domain);
  std::vector<HTTPCookie> commonCookies(const std::string& domain);
  static HTTPCookie buildCookie(const std::string& value, const std::string& name, const std::string& domain);
  // Deletes every cookie of the shared store, not only the common ones.
  void deleteCommonHTTPCookies();
  void removeExistCookies(const std::vector<HTTPCookie>& cookies);
  // One "cookie=" line per stored cookie (name, domain, path, expiry; never the value).
  bool logCookies() const;

  // The result of the last version check.
  struct VersionCheck {
    std::string versionNumb;
    std::string latestVerUrl;
    bool isForce = false;
    std::string versionDesc;
    std::string appID;
  };
  VersionCheck versionCheck() const;
  void setVersionCheck(const VersionCheck& check);
  int32_t logLevel() const { return logLevel_; }
  void setLogLevel(int32_t level) { logLevel_ = level; }

  ConfigurationItem configItem() const;
  void setConfigItem(const ConfigurationItem& item);
  // Builds a configuration from the init answer's data object and installs it, when
  // it carries a trusted base URL (see isTrustedBaseUrl); otherwise the current one stays.
  void saveInitDataWithDictionary(const nlohmann::ordered_json* data);
  void postSystemConfigurationInfoNotification();

  // Re-reads the reachability status: "wifi", "3G" or "".
  std::string currentNetworkType();
  int currentReachabilityStatus() const;
  int32_t currentNetType() const;
  bool checkNetIsEnable() const;
  bool checkIsShowAppRecomment() const;

  std::string getVersion() const;
  std::string getDeviceModel() const;
  std::string getSysVersion() const;
  std::string getLanguage() const;
  std::string getDeviveID() const;
  std::string getChannelId() const;
  std::string getOemid() const;
  std::string getGrayscale() const;

  // The built-in base URL used until a configuration brings one (a setting).
  static std::string defaultBaseUrl();
  static void setDefaultBaseUrl(const std::string& url);
  // An absolute http or https URL with a host.
  static bool isAcceptableBaseUrl(const std::string& url);
  // The host of an acceptable base URL, in lower case ("[::1]" for an IPv6 literal); none otherwise.
  static std::optional<std::string> hostOfBaseUrl(const std::string& url);
  // Hosts besides the built-in base URL's host to which an init answer may move the service
  // (a setting; empty by default). Compared without case.
  static void setTrustedBaseUrlHosts(const std::vector<std::string>& hosts);
  static std::vector<std::string> trustedBaseUrlHosts();
  // An acceptable base URL whose host is the built-in base URL's host or a trusted one: only
  // such a service receives the identity headers after an init answer names it.
  static bool isTrustedBaseUrl(const std::string& url);

 private:
  NetConfiguration();
  void initLocalizationData();
  void initBaseHeader();
  void connectNetHasChanged();

  mutable platform::Mutex mutex_;
  StringDict commonRequestHeaders_ GUARDED_BY(mutex_);
  ConfigurationItem configItem_ GUARDED_BY(mutex_);
  int32_t currentNetType_ GUARDED_BY(mutex_) = 2;
  std::string netType_ GUARDED_BY(mutex_);
  std::string oemid_ GUARDED_BY(mutex_);
  std::shared_ptr<platform::Reachability> reachability_;
  VersionCheck versionCheck_ GUARDED_BY(mutex_);
  std::atomic<int32_t> logLevel_{0};
};
