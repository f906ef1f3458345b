#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SvrItem.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/MediaConfigItem.h"
#include "signalling/QVMicItem.h"

class QVRoomItem;
class UserItem;

// The room's chat-server session as the room state uses it: the setters and open/close of a
// new session, the snapshot readers and the user's actions. CasSession is the real one; unit
// tests put a recording double there.
//
// Threads: the room state calls everything on the main thread; the readers answer immutable
// snapshots (records shared as const, never changed afterwards). The delegate hears the
// session's events on the main thread.
class LiveChatSession {
 public:
  using UserPtr = std::shared_ptr<const UserItem>;
  using UserList = std::vector<UserPtr>;
  using MicList = std::vector<std::shared_ptr<const QVMicItem>>;

  virtual ~LiveChatSession() = default;

  virtual void setDelegate(std::weak_ptr<CasSessionDelegate> delegate) = 0;
  virtual void setUserItem(std::shared_ptr<UserItem> user) = 0;
  // The session keeps the record it is given; the room state hands it a copy of its own.
  virtual void setRoomItem(std::shared_ptr<QVRoomItem> room) = 0;
  virtual void setSvrItem(std::optional<SvrItem> server) = 0;
  virtual void setEncryptKey(const std::vector<uint8_t>& key) = 0;
  virtual bool open() = 0;
  virtual void close() = 0;

  [[nodiscard]] virtual MicList micList() const = 0;
  [[nodiscard]] virtual UserList validUserList() const = 0;
  [[nodiscard]] virtual UserList waitMicUserList() const = 0;
  [[nodiscard]] virtual std::vector<MediaConfigItem> videoConfigItemList() const = 0;
  // Empty until the login reply names the media server.
  [[nodiscard]] virtual std::string cmsAddr() const = 0;
  [[nodiscard]] virtual std::string cmsPort() const = 0;
  [[nodiscard]] virtual int32_t sessionKey() const = 0;
  [[nodiscard]] virtual int32_t flowerNumber() const = 0;
  // A copy of the member, or a placeholder named by the id.
  [[nodiscard]] virtual std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const = 0;
  // The member with that id takes the refreshed name (in a new snapshot).
  virtual void replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) = 0;

  virtual void sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) = 0;
  virtual void presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId,
                                      bool isPrivate) = 0;
  virtual void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number,
                                                int64_t toUserWithId) = 0;
  virtual void presentFlowersWithNumber(int32_t number, int64_t toUserWithId) = 0;
  virtual bool kickUserOutWithUserId(const std::string& userId, const std::string& opReason) = 0;
  virtual bool enable(bool on, const std::string& userSendMessageWithUserId) = 0;
  virtual void switchVideo(bool on, int32_t withIndex) = 0;
};
