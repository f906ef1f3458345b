#pragma once

#include "platform/Notification.h"

// Keys of the dictionary every CasSessionDelegate call receives (spelled so).
inline constexpr const char* keyCasSessionProtocalSenderKey = "keyCasSessionProtocalSenderKey";
inline constexpr const char* keyCasSessionProtocalDiconnectTypeKey = "keyCasSessionProtocalDiconnectTypeKey";
inline constexpr const char* keyCasSessionProtocalMsgKey = "keyCasSessionProtocalMsgKey";

// What the owner of a chat-server session hears, always on the main thread and never before
// the call that caused it has returned. Every method is optional (does nothing by default).
// The dictionary holds the sending session (std::shared_ptr<CasSession>) under
// keyCasSessionProtocalSenderKey.
class CasSessionDelegate {
 public:
  virtual ~CasSessionDelegate() = default;
  // The TCP connection is up; the login is about to be sent.
  virtual void casSessionDidConnectToHost(const platform::UserInfo& /*info*/) {}
  // An admitted login reply has been handled.
  virtual void casSessionLoginSuccess(const platform::UserInfo& /*info*/) {}
  // The session ended on a network loss or a refused login: the type (int) under
  // keyCasSessionProtocalDiconnectTypeKey and, for type 5, the server's text (std::string)
  // under keyCasSessionProtocalMsgKey.
  virtual void casSessionDidDisconnectToHost(const platform::UserInfo& /*info*/) {}
};
