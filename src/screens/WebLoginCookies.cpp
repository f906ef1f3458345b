/*
 * Decides whether a page host belongs to the service and, if so, gives it fresh login cookies in
 * the shared store. A rebuild clears the old cookies by name, checks the host, then has the
 * network configuration store the new ones. No state is kept here: hosts and names are read from
 * the configuration on each call, so a changed base URL counts from the next call.
 */
#include "screens/WebLoginCookies.h"

#include <algorithm>

#include "dataservice/NetConfiguration.h"

namespace {

// An address literal ("127.0.0.1", "[::1]") has no subdomains.
bool isAddress(const std::string& host) {
  // An empty host counts as an address too; otherwise isServiceHost would look for a lone "." as
  // the ending.
  return host.empty() || host.front() == '[' ||
         std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The length test must come first: with a longer tail the subtraction would wrap around and
// compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> WebLoginCookies::serviceHosts() {
  std::vector<std::string> hosts;
  const auto add = [&hosts](const std::optional<std::string>& host) {
    if (host && std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) hosts.push_back(*host);
  };
  if (const auto configured = NetConfiguration::sharedNetConfig().configItem().base_url) {
    add(NetConfiguration::hostOfBaseUrl(*configured));
  }
  add(NetConfiguration::hostOfBaseUrl(NetConfiguration::defaultBaseUrl()));
  for (const auto& trusted : NetConfiguration::trustedBaseUrlHosts()) add(trusted);
  return hosts;
}

bool WebLoginCookies::isServiceHost(const std::string& rawHost) {
  std::string host = rawHost;
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host.empty()) return false;
  const auto hosts = serviceHosts();
  return std::any_of(hosts.begin(), hosts.end(), [&host](const std::string& service) {
    return host == service || (!isAddress(service) && endsWith(host, "." + service));
  });
}

std::vector<std::string> WebLoginCookies::commonNames() {
  std::vector<std::string> names;
  for (const auto& cookie : NetConfiguration::sharedNetConfig().commonCookies(std::string()))
    names.push_back(cookie.name);
  return names;
}

int WebLoginCookies::deleteCommonCookies() {
  auto& store = HTTPCookieStorage::sharedHTTPCookieStorage();
  int deleted = 0;
  // The store deletes one cookie per call, so each name is repeated until none is left.
  for (const auto& name : commonNames()) {
    while (store.deleteFirstCookieNamed(name)) ++deleted;
  }
  return deleted;
}

bool WebLoginCookies::rebuildFor(const std::optional<std::string>& host) {
  // Clearing comes before the host check, so a false answer still means the old common cookies
  // were deleted.
  deleteCommonCookies();
  if (!host || !isServiceHost(*host)) return false;
  NetConfiguration::sharedNetConfig().configCommonHTTPCookies(*host);
  return true;
}
