#pragma once

#include <string>

#include "platform/Notification.h"

// Reading the room's event dictionaries, whose values come as numbers or as text depending on the
// poster.
namespace liveroom {

// The integer under `key`: an int, a 64-bit integer or decimal text; 0 when absent or not a number.
int intOf(const platform::UserInfo& info, const char* key);
// The text under `key`; "" when absent or not text.
std::string textOf(const platform::UserInfo& info, const char* key);
// The dictionary a notification carries as its object, else its own user info.
platform::UserInfo dictionaryOf(const platform::Notification& n);

}  // namespace liveroom
