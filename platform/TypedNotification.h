#pragma once

#include <string>

#include "platform/Notification.h"

namespace platform {

// A notification name paired with the one user-info key and the one payload type it carries.
// Declared once next to its poster; posting and observing through it cannot mix up the key or
// the type: a payload or handler of another type does not compile.
//
//   inline constexpr platform::TypedNotification<std::shared_ptr<const UserItem>>
//       kMemberEntered{"kMemberEntered", "kMemberEnteredUserItemKey"};
//   center.post(kMemberEntered, member);
//   token = center.observe(kMemberEntered, nullptr, [](const std::shared_ptr<const UserItem>& m) { ... });
//
// Observers of the plain name still see an ordinary Notification with the payload under `key`.
template <class Payload>
struct TypedNotification {
  const char* name;
  const char* key;

  // The payload of `n` if it is there with this type, else nullptr.
  const Payload* payloadOf(const Notification& n) const { return n.value<Payload>(key); }
  Notification make(Payload payload, const void* sender = nullptr) const {
    Notification n;
    n.name = name;
    n.sender = sender;
    n.userInfo[key] = std::move(payload);
    return n;
  }
};

}  // namespace platform
