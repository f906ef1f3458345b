// The freshness and storing rules over response headers a server chose, and the stored
// headers file read back as a later run finds it: Cache-Control (max-age by its grammar only),
// Pragma, Expires, and the cached-headers JSON with its expiry and status entries. Nothing may
// crash, and no expiry may come out infinite or not a number (a reply fresh for ever).
//
// Input: the first byte splits the rest into a Cache-Control value and an Expires value; the
// whole input is also read as a stored headers file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dataservice/HttpFreshness.h"
#include "dataservice/ResponseCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = size == 0 ? 0 : data[0] % size;
  const std::string cacheControl(input.substr(0, split));
  const std::string expires(input.substr(split));

  StringDict headers;
  headers.set("Cache-Control", cacheControl);
  headers.set("Expires", expires);
  headers.set("Pragma", cacheControl);
  const double now = 1'700'000'000;
  const double expiry = ResponseCache::expiryFor(now, 0, headers);
  if (!std::isfinite(expiry)) std::abort();
  if (const auto maxAge = httpfreshness::maxAgeSeconds(cacheControl)) {
    if (!(*maxAge >= 0 && *maxAge <= httpfreshness::kMaxAgeCapSeconds)) std::abort();
  }
  if (const auto date = httpfreshness::imfFixdateSeconds(expires); date && !std::isfinite(*date)) std::abort();
  (void)ResponseCache::shouldStore(200, headers, expires);

  ResponseCache::Stored stored;
  if (ResponseCache::readStoredHeaders(input, stored)) {
    if (!std::isfinite(stored.expiry)) std::abort();
    if (stored.status < 100 || stored.status > 599) std::abort();
    (void)ResponseCache::isFresh(stored, now);
  }
  return 0;
}
