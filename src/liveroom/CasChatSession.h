/*
 * Adapts a CasSession to the LiveChatSession interface by holding one and delegating to it.
 * Setters supply the delegate, user, room, server and key, open() and close() bound the
 * connection, and the readers and actions work on the same session in between. The readers are
 * forwarded inline and keep no copy here, so two successive reads can reflect different moments of
 * the session.
 */
#pragma once

#include <memory>

#include "liveroom/LiveChatSession.h"

// The real chat-server session behind LiveChatSession. Main thread, like the session's own
// setters and actions; the readers are the session's snapshot readers.
class CasChatSession : public LiveChatSession {
 public:
  // Explicit, so a plain integer is not silently turned into a chat session. The ISP type is fixed
  // for the life of the object; another type needs a new CasChatSession.
  explicit CasChatSession(int32_t ispType);
  ~CasChatSession() override;

  void setDelegate(std::weak_ptr<CasSessionDelegate> delegate) override;
  void setUserItem(std::shared_ptr<UserItem> user) override;
  void setRoomItem(std::shared_ptr<QVRoomItem> room) override;
  void setSvrItem(std::optional<SvrItem> server) override;
  void setEncryptKey(const std::vector<uint8_t>& key) override;
  bool open() override;
  void close() override;

  [[nodiscard]] CasSession::MicList micList() const override { return session_->micList(); }
  [[nodiscard]] CasSession::UserList validUserList() const override { return session_->validUserList(); }
  [[nodiscard]] CasSession::UserList waitMicUserList() const override { return session_->waitMicUserList(); }
  [[nodiscard]] std::vector<MediaConfigItem> videoConfigItemList() const override {
    return session_->videoConfigItemList();
  }
  [[nodiscard]] std::string cmsAddr() const override { return session_->cmsAddr(); }
  [[nodiscard]] std::string cmsPort() const override { return session_->cmsPort(); }
  [[nodiscard]] int32_t sessionKey() const override { return session_->sessionKey(); }
  [[nodiscard]] int32_t flowerNumber() const override { return session_->flowerNumber(); }
  [[nodiscard]] std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const override;
  void replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) override;

  void sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) override;
  void presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId,
                              bool isPrivate) override;
  void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number,
                                        int64_t toUserWithId) override;
  void presentFlowersWithNumber(int32_t number, int64_t toUserWithId) override;
  bool kickUserOutWithUserId(const std::string& userId, const std::string& opReason) override;
  bool enable(bool on, const std::string& userSendMessageWithUserId) override;
  void switchVideo(bool on, int32_t withIndex) override;

  // Gives direct access to the wrapped session without passing on ownership. The reference must
  // not be kept beyond this object, whose destructor closes the session.
  CasSession& session() { return *session_; }

 private:
  // Dropping this pointer destroys the session only if it is the last owner. The close() in the
  // destructor is therefore what ends the session when someone else still holds it.
  std::shared_ptr<CasSession> session_;
};
