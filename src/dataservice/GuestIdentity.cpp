#include "dataservice/GuestIdentity.h"

#include <algorithm>

#include "dataservice/DataParser.h"

namespace guestidentity {

bool isValidId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || !DataParser::isUtf8(name)) return false;
  // Control characters (C0 and DEL) would end or split a header or a chat line.
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

}  // namespace guestidentity
