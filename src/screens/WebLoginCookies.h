#pragma once

#include <optional>
#include <string>
#include <vector>

// The login cookies that in-app web pages of the service carry: the common values of the
// network configuration (ids, tokens, device and version), stored in the shared cookie store
// for the page's host, only when that host belongs to the service.
//
// The service's hosts are the host of the configured base URL (the init configuration's), of
// the built-in base URL and the trusted base-URL hosts; a page host is the service's when it is
// one of them or a subdomain of one that is a name (not an address). Any other page (an outside
// site, a local file) gets none, so no login value leaves for a host nobody configured.
//
// A rebuild deletes only the cookies that carry the common names (on every domain) and never a
// value is logged. Main thread (the shared store itself is safe from any thread).
class WebLoginCookies {
 public:
  static std::vector<std::string> serviceHosts();
  static bool isServiceHost(const std::string& host);
  // The names of the common cookies.
  static std::vector<std::string> commonNames();
  // Deletes every stored cookie of a common name; answers how many went.
  static int deleteCommonCookies();
  // Deletes the common cookies, then stores them for `host` when it is a service host. Answers
  // whether they were stored.
  static bool rebuildFor(const std::optional<std::string>& host);
};
