/*
 * Keeps the client's configuration and the headers that identify it, and produces both request
 * headers and web cookies from them. At start the stored configuration is loaded, the headers are
 * built from it and from device and token values, and then network changes are observed. An init
 * answer replaces the configuration only if its base URL passes the host check, after which it is
 * announced and stored. Instance state sits behind one mutex and the static URL settings behind
 * another. Headers are copies, so a change of token, grayscale or network reaches them only
 * through the matching update method.
 */
#include "dataservice/NetConfiguration.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "dataservice/ConfigurationDataBase.h"
#include "dataservice/TokenManager.h"
#include "foundation/KuvApplication.h"
#include "foundation/KuvDevice.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Mutex.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"

namespace {

// Separate from the instance mutex because these settings are used by static methods. Start-up
// takes this lock while holding the instance one, so code holding this one must never take the
// other.
platform::Mutex g_defaultMutex;
std::string g_defaultBaseUrl GUARDED_BY(g_defaultMutex) = "http://127.0.0.1:8080/kuvkuv";
std::vector<std::string> g_trustedHosts GUARDED_BY(g_defaultMutex);  // lower case

}  // namespace

NetConfiguration& NetConfiguration::sharedNetConfig() {
  static NetConfiguration instance;
  return instance;
}

// The order matters: the network type needs reachability_, and the "gs" header needs the loaded
// configuration. The observer comes last, so its handler finds the headers already built.
NetConfiguration::NetConfiguration() {
  reachability_ = platform::Reachability::reachabilityForInternetConnection();
  reachability_->startNotifier();
  initLocalizationData();
  initBaseHeader();
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kReachabilityChangedNotification, nullptr,
      [this](const platform::Notification&) { connectNetHasChanged(); });
}

NetConfiguration::~NetConfiguration() {
  // The handler captures this, so it is removed before the members go away.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (reachability_) reachability_->stopNotifier();
}

std::string NetConfiguration::defaultBaseUrl() {
  platform::MutexLock lock(g_defaultMutex);
  return g_defaultBaseUrl;
}

void NetConfiguration::setDefaultBaseUrl(const std::string& url) {
  platform::MutexLock lock(g_defaultMutex);
  g_defaultBaseUrl = url;
}

// Works on a lower-case copy, so scheme and host match in any case. After the scheme, "Host:80/a"
// is cut at the slash to "host:80" and then at the colon to "host".
std::optional<std::string> NetConfiguration::hostOfBaseUrl(const std::string& url) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t start = 0;
  if (lower.rfind("http://", 0) == 0) {
    start = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    start = 8;
  } else {
    return std::nullopt;
  }
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return std::nullopt;  // no blanks or control characters anywhere
  }
  const size_t end = lower.find_first_of("/?#", start);
  std::string authority = lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (authority.find('@') != std::string::npos) return std::nullopt;  // no credentials in the service root
  std::string host = authority;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    // An IPv6 literal contains colons itself, so it is cut at the bracket and not at the last
    // colon. The brackets stay part of the host.
    host = authority.substr(0, close + 1);
  } else if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
  }
  // Catches an authority with only a port: ":80" leaves nothing before the colon.
  if (host.empty()) return std::nullopt;
  return host;
}

bool NetConfiguration::isAcceptableBaseUrl(const std::string& url) { return hostOfBaseUrl(url).has_value(); }

// Replaces the whole list. Names are lowered because hostOfBaseUrl answers in lower case and the
// later comparison is exact; entries should be bare hosts without scheme or port.
void NetConfiguration::setTrustedBaseUrlHosts(const std::vector<std::string>& hosts) {
  std::vector<std::string> lowered;
  for (std::string host : hosts) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    lowered.push_back(std::move(host));
  }
  platform::MutexLock lock(g_defaultMutex);
  g_trustedHosts = std::move(lowered);
}

std::vector<std::string> NetConfiguration::trustedBaseUrlHosts() {
  platform::MutexLock lock(g_defaultMutex);
  return g_trustedHosts;
}

bool NetConfiguration::isTrustedBaseUrl(const std::string& url) {
  const auto host = hostOfBaseUrl(url);
  if (!host) return false;
  // If the built-in URL has no valid host, its side is an empty optional and cannot equal a host
  // that was found. Scheme and port play no part in the comparison.
  if (host == hostOfBaseUrl(defaultBaseUrl())) return true;
  const auto trusted = trustedBaseUrlHosts();
  // Whole names are compared, so listing a host does not cover its subdomains.
  return std::find(trusted.begin(), trusted.end(), *host) != trusted.end();
}

void NetConfiguration::initLocalizationData() {
  // Read before locking, so the mutex is not held during database work. Without a stored row a
  // default item is used, and the check below gives it the built-in URL.
  auto stored = ConfigurationDataBase::sharedDataBase()->selectConfigurationDBItem();
  platform::MutexLock lock(mutex_);
  configItem_ = stored.value_or(ConfigurationItem());
  // A stored root is held to the same rule as a fresh init answer: the settings may have changed.
  if (!configItem_.base_url || !isTrustedBaseUrl(*configItem_.base_url)) configItem_.base_url = defaultBaseUrl();
}

void NetConfiguration::initBaseHeader() {
  // currentNetworkType locks mutex_ itself, so it has to run before the block that holds it.
  const std::string network = currentNetworkType();
  const std::string oemid = platform::Bundle::mainBundle().infoValue("oemid");
  StringDict headers;
  headers.set("did", KuvDevice::uniqueGlobalDeviceIdentifier());
  headers.set("network", network);
  headers.set("mobile", platform::Device::machine());
  headers.set("version", getVersion());
  headers.set("sv", platform::Device::systemVersion());
  headers.set("channel", KuvApplication::channelId());
  headers.set("language", platform::Device::localeIdentifier());
  headers.set("oemid", oemid);
  {
    platform::MutexLock lock(mutex_);
    oemid_ = oemid;
    const std::string gs = configItem_.grayscale.value_or("");
    headers.set("gs", gs.empty() ? "0" : gs);
    // Replaces the whole dictionary, so the token and id headers must be added afterwards. That
    // call takes the same mutex and therefore stands outside the block.
    commonRequestHeaders_ = headers;
  }
  addRequestHeaderWithTokenAndKuvID();
}

StringDict NetConfiguration::commonRequestHeaders() const {
  platform::MutexLock lock(mutex_);
  return commonRequestHeaders_;
}

// The id is the user's, else the guest's, else "0". Call this again after a sign-in or token
// change, since the headers hold copies. Token values are read before locking, and the three
// headers then change together.
void NetConfiguration::addRequestHeaderWithTokenAndKuvID() {
  auto& tokens = TokenManager::shareTokenManager();
  std::string id = tokens.getUserCurrentId();
  if (id.empty()) id = tokens.getGuestId();
  if (id.empty()) id = "0";
  const std::string auth = tokens.getLoginToken();
  const std::string meck = tokens.getKuvMeckToken();
  platform::MutexLock lock(mutex_);
  commonRequestHeaders_.set("kuvkuv_id", id);
  commonRequestHeaders_.set("authtoken", auth);
  commonRequestHeaders_.set("meck", meck);
}

// Sets the guest id even when a user id exists, and leaves the token headers as they are.
void NetConfiguration::addRequestHeaderGuestID() {
  std::string id = TokenManager::shareTokenManager().getGuestId();
  if (id.empty()) id = "0";
  platform::MutexLock lock(mutex_);
  commonRequestHeaders_.set("kuvkuv_id", id);
}

// Installing a configuration does not alter the headers; this call carries its grayscale over. An
// empty value keeps the "gs" header already there, such as the "0" set at start.
void NetConfiguration::addRequestHeaderWithGrayscale() {
  platform::MutexLock lock(mutex_);
  const std::string gs = configItem_.grayscale.value_or("");
  if (!gs.empty()) commonRequestHeaders_.set("gs", gs);
}

// The value comes first and the key second. An empty key is ignored, while an empty value is
// stored, as happens for "network" when there is no connection.
void NetConfiguration::addCommonRequestHeaderValue(const std::string& value, const std::string& key) {
  if (key.empty()) return;
  platform::MutexLock lock(mutex_);
  commonRequestHeaders_.set(key, value);
}

// Nothing is merged: device, id and token headers missing from the argument are gone afterwards.
void NetConfiguration::configCommonRequestHeader(const StringDict& headers) {
  platform::MutexLock lock(mutex_);
  commonRequestHeaders_ = headers;
}

ConfigurationItem NetConfiguration::configItem() const {
  platform::MutexLock lock(mutex_);
  return configItem_;
}

void NetConfiguration::setConfigItem(const ConfigurationItem& item) {
  platform::MutexLock lock(mutex_);
  configItem_ = item;
}

// A null or non-object answer, or one without a base URL, changes nothing. An accepted one
// replaces the whole item, so fields it lacks do not keep their earlier values.
void NetConfiguration::saveInitDataWithDictionary(const nlohmann::ordered_json* data) {
  if (!data || !data->is_object()) return;
  ConfigurationItem item = ConfigurationItem::itemWithInitData(*data);
  if (!item.base_url) return;
  if (!isTrustedBaseUrl(*item.base_url)) {
    // A malformed or foreign root would send every later request, with the login token and
    // user id in its headers, to a host nobody configured.
    platform::Log::warn("init answer names a base_url outside the trusted hosts; the current one is kept");
    return;
  }
  setConfigItem(item);
  // Posted after the new item is installed but before it is stored, so listeners should read
  // configItem() and not the database.
  postSystemConfigurationInfoNotification();
  ConfigurationDataBase::sharedDataBase()->updateConfigurationDBWithItem(item);
}

void NetConfiguration::postSystemConfigurationInfoNotification() {
  platform::NotificationCenter::defaultCenter().postOnMainThread(SystemConfigurationInformationNotification);
}

int NetConfiguration::currentReachabilityStatus() const {
  return static_cast<int>(reachability_->currentReachabilityStatus());
}

// Name and number are set under one lock, so they always agree. Status 1 gives "wifi" and 0,
// status 2 gives "3G" and 1, and any other status keeps the reset values "" and 2. The "network"
// header is not updated here.
std::string NetConfiguration::currentNetworkType() {
  const int status = currentReachabilityStatus();
  platform::MutexLock lock(mutex_);
  netType_.clear();
  currentNetType_ = 2;
  if (status == 1) {
    netType_ = "wifi";
    currentNetType_ = 0;
  } else if (status == 2) {
    netType_ = "3G";
    currentNetType_ = 1;
  }
  return netType_;
}

int32_t NetConfiguration::currentNetType() const {
  platform::MutexLock lock(mutex_);
  return currentNetType_;
}

// Asks new reachability objects instead of the observed one, and the cached network type stays
// unchanged. Either route being reachable is enough.
bool NetConfiguration::checkNetIsEnable() const {
  if (platform::Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus() !=
      platform::NetworkStatus::NotReachable) {
    return true;
  }
  return platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
         platform::NetworkStatus::NotReachable;
}

bool NetConfiguration::checkIsShowAppRecomment() const {
  platform::MutexLock lock(mutex_);
  return configItem_.rec_app;
}

void NetConfiguration::connectNetHasChanged() {
  const std::string network = currentNetworkType();
  // The header is updated before the notice goes out, so an observer that sends a request in
  // response copies the new network type.
  addCommonRequestHeaderValue(network, "network");
  platform::NotificationCenter::defaultCenter().post(NetEnvironmentChangedNotification);
}

HTTPCookie NetConfiguration::buildCookie(const std::string& value, const std::string& name, const std::string& domain) {
  HTTPCookie cookie;
  cookie.name = name;
  cookie.value = value;
  cookie.domain = domain;
  cookie.path = "/";
  // Expiry is in seconds since 1970, one hour ahead: made at 1000.0, the cookie expires at 4600.0.
  cookie.expiresDate =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
  return cookie;
}

// Reads the sources afresh instead of copying the headers, so values changed only in the headers
// do not appear here. Without a user or guest id the id cookie is empty, where the header would
// say "0".
std::vector<HTTPCookie> NetConfiguration::commonCookies(const std::string& domain) {
  auto& tokens = TokenManager::shareTokenManager();
  std::string id = tokens.getUserCurrentId();
  if (id.empty()) id = tokens.getGuestId();
  const std::string network = currentNetworkType();
  const std::string oemid = platform::Bundle::mainBundle().infoValue("oemid");
  {
    platform::MutexLock lock(mutex_);
    oemid_ = oemid;
  }
  std::string gs;
  {
    platform::MutexLock lock(mutex_);
    gs = configItem_.grayscale.value_or("");
  }
  if (gs.empty()) gs = "0";
  // Unlike the headers, the cookies also carry the old token, as "kuvkuv_authtoken".
  const std::pair<const char*, std::string> values[] = {{"kuvkuv_id", id},
                                                        {"authtoken", tokens.getLoginToken()},
                                                        {"meck", tokens.getKuvMeckToken()},
                                                        {"kuvkuv_authtoken", tokens.getKuvOldToken()},
                                                        {"did", KuvDevice::uniqueGlobalDeviceIdentifier()},
                                                        {"network", network},
                                                        {"mobile", platform::Device::machine()},
                                                        {"version", getVersion()},
                                                        {"sv", platform::Device::systemVersion()},
                                                        {"channel", KuvApplication::channelId()},
                                                        {"language", platform::Device::localeIdentifier()},
                                                        {"oemid", oemid},
                                                        {"gs", gs}};
  std::vector<HTTPCookie> cookies;
  for (const auto& [name, value] : values) cookies.push_back(buildCookie(value, name, domain));
  return cookies;
}

void NetConfiguration::removeExistCookies(const std::vector<HTTPCookie>& cookies) {
  for (const auto& cookie : cookies) HTTPCookieStorage::sharedHTTPCookieStorage().deleteFirstCookieNamed(cookie.name);
}

// The accept policy stays changed for the whole shared store. Old cookies are removed before the
// new ones are set, as removal goes by name alone and would otherwise delete the new ones.
void NetConfiguration::configCommonHTTPCookies(const std::string& domain) {
  auto& storage = HTTPCookieStorage::sharedHTTPCookieStorage();
  storage.setCookieAcceptPolicy(HTTPCookieStorage::AcceptPolicy::Always);
  const auto cookies = commonCookies(domain);
  if (cookies.empty()) return;
  removeExistCookies(cookies);
  for (const auto& cookie : cookies) storage.setCookie(cookie);
}

void NetConfiguration::deleteCommonHTTPCookies() { HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }

// Answers whether the store held any cookie at all.
bool NetConfiguration::logCookies() const {
  const auto cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookies();
  for (const auto& c : cookies) {
    platform::Log::info("cookie=%s domain=%s path=%s expires=%.0f", c.name.c_str(), c.domain.c_str(), c.path.c_str(),
                        c.expiresDate);
  }
  return !cookies.empty();
}

NetConfiguration::VersionCheck NetConfiguration::versionCheck() const {
  platform::MutexLock lock(mutex_);
  return versionCheck_;
}

void NetConfiguration::setVersionCheck(const VersionCheck& check) {
  platform::MutexLock lock(mutex_);
  versionCheck_ = check;
}

// Reads the bundle directly, whereas the getters below that use commonRequestHeaders() follow any
// change to the headers.
std::string NetConfiguration::getVersion() const { return platform::Bundle::mainBundle().infoValue("CFBundleVersion"); }
std::string NetConfiguration::getDeviceModel() const { return commonRequestHeaders().valueOr("mobile"); }
std::string NetConfiguration::getSysVersion() const { return commonRequestHeaders().valueOr("sv"); }
std::string NetConfiguration::getLanguage() const { return commonRequestHeaders().valueOr("language"); }
std::string NetConfiguration::getDeviveID() const { return commonRequestHeaders().valueOr("did"); }
std::string NetConfiguration::getChannelId() const { return commonRequestHeaders().valueOr("channel"); }
// Comes from its own field, so it survives a replacement of the headers.
std::string NetConfiguration::getOemid() const {
  platform::MutexLock lock(mutex_);
  return oemid_;
}
std::string NetConfiguration::getGrayscale() const { return commonRequestHeaders().valueOr("gs"); }
