#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/RankItem.h"
#include "dataservice/RoomBaseItem.h"

struct STRU_CHAT_USER_INFO_V4;

// The one record of a person: the current user, every room member, the giver
// and receiver of room events, and the users listed by the HTTP service. It
// keeps the chat server's raw bit words and the flags derived from them.
// Shared by reference (std::shared_ptr): every holder of a member sees the same
// object. Texts nobody set are empty.
class UserItem : public RoomBaseItem {
 public:
  static constexpr const char* kDefaultDeviceName = "KuvKuviOS版";
  // What this client is, for the user's own records in a room: the chat service knows it by the
  // phone client's brand id (16), which would name it "KuvKuviOS版".
  static constexpr const char* kThisClientDeviceName = "KuvKuvLinux版";

  std::string userID;
  std::string userName;
  int64_t sortPriorityNum = 0;
  std::string userIcon;
  std::string userLocation;
  std::string deviceName = kDefaultDeviceName;
  int32_t oemid = 0;
  bool isSubscription = false;
  std::string roomId;
  uint64_t userEquipState = 0;   // attribute word of the room protocol
  uint64_t userEquipState2 = 0;  // V4 extension word of the room protocol
  uint8_t userRule = 0;          // room role code as the chat server sends it
  std::string isIAPPage = "1";
  std::string userListIconUrl;
  std::string userListIConImgPath;
  std::vector<RankItem> rankList;
  int32_t nobility = 0;  // 0 to 6
  int32_t rule = 0;      // room role level 0 to 8
  int64_t redDiamondLevel = 0;
  int64_t yellowDiamondLevel = 0;
  int32_t loverType = 0;  // 0 none, 1 male, 2 female
  bool isSaler = false;
  bool isGirlSockpuppet = false;
  bool isPurpleStar = false;
  bool isCelebrityStar = false;
  bool isFamousStar = false;
  std::string dynamicIconUrl;
  std::string originalCardId;

  UserItem() = default;
  // A room member from the chat server's record (older forms are copied into a
  // V4 record first, with extension word 0).
  explicit UserItem(const STRU_CHAT_USER_INFO_V4& info);
  static std::shared_ptr<UserItem> initWithUserInfoStru(const STRU_CHAT_USER_INFO_V4& info);

  // The meck token and the 32-byte form the chat-server login carries: exactly
  // 64 bytes are read as hexadecimal pairs, any other token is kept as bytes.
  const std::string& meck() const { return meck_; }
  void setMeck(const std::string& token);
  const std::vector<uint8_t>& meck32Bytes() const { return meck32Bytes_; }

  // User-state word; bit 0 (may send text) is mirrored in canSendTextMessage.
  int32_t userState() const { return userState_; }
  void setUserStatusPropertyWithStatus(int32_t status);
  bool canSendTextMessage() const { return canSendTextMessage_; }
  void setCanSendTextMessage(bool on);
  bool isHiding() const;
  void setIsHiding(bool on);

  // Stores the role code and maps it to `rule`; an unknown code leaves `rule`.
  void setUserRulePropertyWithRule(uint8_t code);
  int32_t getUserItemRulePropertyWithUserRule(uint8_t code);

  // Stores the attribute word and derives every badge, grade and the sort weight.
  void setUserStatusPropertyWithEquipStatus(uint64_t word);
  // Stores the extension word and derives the brand id and the device text.
  void setUserStatusPropertyWithEquipStatus2(uint64_t word);
  // Adds (does not assign) the weight of nobility, red and yellow grades.
  void calculateSortPriorityNum();

  // Binary digits, most significant first, no leading zeros; 0 gives "".
  static std::string changeToBinarySystemWithNumber(uint64_t number);

  // Base of the animated-badge picture URLs (scheme and host of the picture
  // server, ending in "/"); a setting shared by every record.
  static void setPictureServerBase(const std::string& base);
  static std::string pictureServerBase();

 private:
  std::string meck_;
  std::vector<uint8_t> meck32Bytes_;
  int32_t userState_ = 0;
  bool canSendTextMessage_ = false;
};
