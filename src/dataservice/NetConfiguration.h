#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/StringDict.h"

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

  ConfigurationItem configItem() const;
  void setConfigItem(const ConfigurationItem& item);
  // Builds a configuration from the init answer's data object and installs it, when
  // it carries an acceptable base URL (see isAcceptableBaseUrl).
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

 private:
  NetConfiguration();
  void initLocalizationData();
  void initBaseHeader();
  void connectNetHasChanged();

  mutable std::mutex mutex_;
  StringDict commonRequestHeaders_;
  ConfigurationItem configItem_;
  int32_t currentNetType_ = 2;
  std::string netType_;
  std::string oemid_;
  std::shared_ptr<platform::Reachability> reachability_;
};
