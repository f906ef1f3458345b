/*
 * Turns the packed words of a chat user record into the separate properties of a user item. The
 * constructor sets id and name first, then passes the role code, state word and two equipment
 * words to one setter each; those setters can also be called later when a single word changes. The
 * raw words are kept beside the decoded values. The picture server base is shared by all items and
 * guarded by its own mutex.
 */
#include "dataservice/UserItem.h"

#include "foundation/GB18030.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"
#include "platform/Mutex.h"

namespace {

// Maps a nobility grade, used as the index and so limited to 0 to 15, to a band from 0 to 6. Grade
// 8 gives band 3.
constexpr int64_t kNobilityBands[16] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6};

// A local static is created on first use, so the mutex is ready even for a call made during static
// initialisation.
platform::Mutex& pictureBaseMutex() {
  static platform::Mutex m;
  return m;
}
std::string& pictureBase() REQUIRES(pictureBaseMutex()) {
  static std::string base = "http://pic.kuvkuv.com/";
  return base;
}

// The value of the leading hexadecimal digits of a two-character pair.
uint8_t hexPairValue(char a, char b) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // "a5" gives 165, "4G" gives 4 because only the first digit counts, and "G4" gives 0.
  const int hi = digit(a);
  if (hi < 0) return 0;
  const int lo = digit(b);
  return static_cast<uint8_t>(lo < 0 ? hi : hi * 16 + lo);
}

}  // namespace

UserItem::UserItem(const STRU_CHAT_USER_INFO_V4& info) {
  userID = std::to_string(info.userId);
  const auto name = GB18030ToUTF8(StruRecord::TextOf(info.name));
  // userID must already be set, since it is passed along with the name. A name that cannot be
  // converted counts as empty.
  userName = getNotNullNameWithName(name.value_or(std::string()), userID);
  setUserRulePropertyWithRule(info.roleCode);
  setUserStatusPropertyWithStatus(info.userState);
  setUserStatusPropertyWithEquipStatus(static_cast<uint64_t>(info.attributeWord));
  setUserStatusPropertyWithEquipStatus2(static_cast<uint64_t>(info.extWord));
}

std::shared_ptr<UserItem> UserItem::initWithUserInfoStru(const STRU_CHAT_USER_INFO_V4& info) {
  return std::make_shared<UserItem>(info);
}

void UserItem::setMeck(const std::string& token) {
  meck_ = token;
  meck32Bytes_.clear();
  // Exactly 64 characters are read as hexadecimal and give 32 bytes; a token of another length is
  // kept byte for byte.
  if (token.size() == 64) {
    for (size_t i = 0; i < 64; i += 2) meck32Bytes_.push_back(hexPairValue(token[i], token[i + 1]));
  } else {
    meck32Bytes_.assign(token.begin(), token.end());
  }
}

void UserItem::setUserStatusPropertyWithStatus(int32_t status) {
  userState_ = status;
  canSendTextMessage_ = GetBitState(status, 0);
}

// Goes through the status setter so that bit 0 of the word and the cached flag stay equal.
void UserItem::setCanSendTextMessage(bool on) {
  int word = userState_;
  SetBitState(word, 0, on);
  setUserStatusPropertyWithStatus(word);
}

bool UserItem::isHiding() const { return GetBitState(userState_, 7); }

// Bit 7 has no cached copy, as isHiding reads it from the word, so storing the word is enough.
void UserItem::setIsHiding(bool on) {
  int word = userState_;
  SetBitState(word, 7, on);
  userState_ = word;
}

void UserItem::setUserRulePropertyWithRule(uint8_t code) {
  userRule = code;
  switch (code) {
    case 0:
      rule = 0;
      break;
    case 10:
      rule = 1;
      break;
    case 30:
      rule = 2;
      break;
    case 50:
      rule = 3;
      break;
    case 95:
      rule = 4;
      break;
    case 100:
      rule = 5;
      break;
    case 120:
      rule = 6;
      break;
    case 254:
      rule = 7;
      break;
    case 255:
      rule = 8;
      break;
    default:
      break;  // an unknown code leaves the level as it was
  }
}

int32_t UserItem::getUserItemRulePropertyWithUserRule(uint8_t code) {
  setUserRulePropertyWithRule(code);
  return rule;
}

void UserItem::setUserStatusPropertyWithEquipStatus(uint64_t word) {
  userEquipState = word;
  // A zero-filled record serves only to reach its bit readers; no field but attributeWord is set,
  // so only readers of that word give meaningful values.
  STRU_CHAT_USER_INFO bits(StruZeroFill{});
  bits.attributeWord = static_cast<int64_t>(word);
  nobility = static_cast<int32_t>(kNobilityBands[bits.GetNobilityGrade()]);
  redDiamondLevel = bits.GetRedDiamandGrade();
  yellowDiamondLevel = bits.GetYellowVipGrade();
  isGirlSockpuppet = bits.IsGirlSockpuppet();
  loverType = bits.IsLoverTypeMale() ? 1 : bits.IsLoverTypeFemale() ? 2 : 0;
  isSaler = bits.IsSaler();
  isFamousStar = bits.IsFamousStar();
  isCelebrityStar = bits.IsCelebrityStar();
  isPurpleStar = bits.IsPurpleStar();
  // Logo 1 gives "pic/2090_5.bmp" under the picture base. With 0, dynamicIconUrl is not touched.
  if (const int logo = bits.GetDymicLogoState(); logo != 0) {
    dynamicIconUrl = pictureServerBase() + "pic/" + std::to_string(logo + 2089) + "_5.bmp";
  }
  calculateSortPriorityNum();
}

void UserItem::setUserStatusPropertyWithEquipStatus2(uint64_t word) {
  userEquipState2 = word;
  STRU_CHAT_USER_INFO_V4 bits(StruZeroFill{});
  bits.extWord = static_cast<int64_t>(word);
  oemid = bits.GetOemID();
  switch (oemid) {
    case 7:
      deviceName = "KuvKuvWeb版";
      break;
    case 15:
      deviceName = "KuvKuvAndroid版";
      break;
    case 16:
      deviceName = "KuvKuviOS版";
      break;
    default:
      deviceName = "KuvKuvPC版";
      break;
  }
}

void UserItem::calculateSortPriorityNum() {
  sortPriorityNum += nobility * 1000 + redDiamondLevel * 100 + yellowDiamondLevel * 10;
}

std::string UserItem::changeToBinarySystemWithNumber(uint64_t number) {
  std::string digits;
  // The lowest bit is taken first and put in front, so 6 grows as "0", "10", "110". Zero gives an
  // empty text.
  for (; number != 0; number >>= 1) digits.insert(digits.begin(), (number & 1) ? '1' : '0');
  return digits;
}

void UserItem::setPictureServerBase(const std::string& base) {
  platform::MutexLock lock(pictureBaseMutex());
  pictureBase() = base;
}

std::string UserItem::pictureServerBase() {
  platform::MutexLock lock(pictureBaseMutex());
  // The text is copied while the lock is held, so the caller's value is unaffected by a later
  // change of base.
  return pictureBase();
}
