#include "liveroom/RoomEventFields.h"

#include <any>
#include <cstdint>
#include <cstdlib>

namespace liveroom {

int intOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return 0;
  if (const auto* i = std::any_cast<int>(&it->second)) return *i;
  if (const auto* l = std::any_cast<int64_t>(&it->second)) return static_cast<int>(*l);
  if (const auto* s = std::any_cast<std::string>(&it->second)) return std::atoi(s->c_str());
  return 0;
}

std::string textOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return {};
  if (const auto* s = std::any_cast<std::string>(&it->second)) return *s;
  return {};
}

platform::UserInfo dictionaryOf(const platform::Notification& n) {
  if (const auto* dict = std::any_cast<platform::UserInfo>(&n.object)) return *dict;
  return n.userInfo;
}

}  // namespace liveroom
