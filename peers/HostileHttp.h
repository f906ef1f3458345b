#pragma once

#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"

namespace peers {

// The ways a hostile or broken HTTP service answers, for robustness tests of the client.
enum class HostileHttpMode {
  kDeepNesting,   // a reply nested 100000 levels deep (200 KB)
  kHugeBody,      // an 8 MiB reply
  kWrongTypes,    // objects and lists where texts and numbers belong, ports out of range, a 1 MB name
  kNulls,         // null for every value
  kTruncated,     // a shorter body than declared, then the connection drops
  kSlowDrip,      // one byte at a time, for ever
  kRedirectLoop,  // every path redirects to itself
  kNotJson,       // an HTML page
  kInvalidUtf8,   // a JSON envelope with bytes that are not UTF-8
};

std::vector<HostileHttpMode> allHostileHttpModes();
// "deep-nesting", "huge-body", ... (also the mode's name on the command line).
std::string nameOf(HostileHttpMode mode);
// Makes every path of `peer` (init, server lists, index pages and the rest) answer in `mode`.
void makeHostile(HttpServicePeer& peer, HostileHttpMode mode);

}  // namespace peers
