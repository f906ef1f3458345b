#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The room screen's single entry for connection failures, as the video area reaches it: the
// video area hands the chat session's disconnect type and text to the controller it is a child
// of when that controller implements this. Main thread only.
class LiveRoomDisconnectHandler {
 public:
  virtual ~LiveRoomDisconnectHandler() = default;
  virtual void dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) = 0;
};
