/*
 * Holds the demo community in memory: a fixed catalogue of categories, rooms and hot sections, and
 * the accounts, tokens and codes that change while it runs. makeDemo fills the catalogue once and
 * no other method here alters it, so the room lookups take no lock and hand out pointers and
 * references into it. The changing part is used under mutex_; methods ending in Locked expect the
 * caller to hold it. Logging in, registering and binding each give out a token, which userOfToken
 * later turns back into a user.
 */
#include "peers/world/CommunityWorld.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "peers/RechargeRoutes.h"

namespace peers {

namespace {

// Room names and anchors of the generated rooms, per category: enough different texts that a
// list of 30 rooms reads like one.
constexpr std::array<const char*, 10> kMusicNames = {"夜听电台", "民谣小屋", "钢琴夜话", "K歌之王",  "古风雅韵",
                                                     "摇滚现场", "情歌对唱", "吉他弹唱", "爵士酒廊", "校园歌声"};
constexpr std::array<const char*, 10> kChatNames = {"深夜食堂", "情感树洞", "同城交友", "游戏开黑", "读书会",
                                                    "旅行日记", "美食分享", "电影夜谈", "职场茶话", "萌宠乐园"};
constexpr std::array<const char*, 10> kTalentNames = {"舞蹈教室", "脱口秀场", "魔术奇缘", "书法小筑", "绘画时光",
                                                      "相声茶馆", "模仿达人", "乐器演奏", "戏曲名段", "街舞联盟"};
constexpr std::array<const char*, 12> kAnchors = {"小鹿", "阿宁", "糖豆", "星星", "木子", "晴天",
                                                  "大熊", "可乐", "七七", "米粒", "安安", "若雨"};

// Appends count rooms with consecutive ids from firstId, deriving every field from the index so
// that each run yields the same world.
void addGenerated(std::vector<WorldRoom>& rooms, const std::string& categoryId, int firstId,
                  const std::array<const char*, 10>& names, int count) {
  for (int i = 0; i < count; ++i) {
    WorldRoom room;
    room.roomId = firstId + i;
    // The hall number rises each time the ten names are used up: index 0 gives hall 1 of the first
    // name, index 10 gives hall 2 of the same name.
    room.name = std::string(names[static_cast<size_t>(i) % names.size()]) + std::to_string(i / 10 + 1) + "号厅";
    room.categoryId = categoryId;
    // The last three digits of firstId keep the anchors of the categories apart: 100101 starts at
    // 890101 and 100201 at 890201, so a block may hold at most 100 rooms before ids collide.
    room.anchorId = std::to_string(890000 + firstId % 1000 + i);
    // Every seventh room's anchor has not set a name: the lists show the room's name instead.
    room.anchorName = i % 7 == 3 ? "" : kAnchors[static_cast<size_t>(i + firstId) % kAnchors.size()];
    // Spreads the counts over 40 to 939. For firstId 100101, index 0 gives 40 + 201 = 241 and
    // index 1 gives 278.
    room.online = 40 + (i * 37 + firstId) % 900;
    // The first three rooms of each block are ranked 1 to 3; 0 marks the rest as unranked.
    room.weekRank = i < 3 ? i + 1 : 0;
    room.mics = 1 + i % 3;
    rooms.push_back(room);
  }
}

}  // namespace

CommunityWorld::CommunityWorld(const CommunityWorld& other)
    : guest_(other.guest_),
      accounts_(other.accounts_),
      categories_(other.categories_),
      rooms_(other.rooms_),
      sectionsByTab_(other.sectionsByTab_) {
  // The source may be in use by other threads, so its changing members are copied under its lock;
  // those in the initializer list are not altered after makeDemo.
  platform::MutexLock lock(other.mutex_);
  platform::MutexLock mine(mutex_);
  tokens_ = other.tokens_;
  nextToken_ = other.nextToken_;
  registered_ = other.registered_;
  boundIds_ = other.boundIds_;
  registeredPhones_ = other.registeredPhones_;
  pictureCodes_ = other.pictureCodes_;
  smsCodes_ = other.smsCodes_;
  nextAccountNumber_ = other.nextAccountNumber_;
  renamed_ = other.renamed_;
}

CommunityWorld CommunityWorld::makeDemo() {
  CommunityWorld world;
  world.guest_ = {"10000012345", "游客1234", "", 0, 0, 0, 0};
  // Test accounts of the loopback world only.
  world.accounts_ = {
      {"880001", "小夜曲", "kuv-demo-1", 128000, 3, 2, 5},
      {"880002", "阿杰", "kuv-demo-2", 600, 0, 0, 0},
  };

  WorldCategory hot{"1", "热门推荐", "1", "1", {}, {}};
  hot.tabs = {{"1", "正在直播", "/index/gethot.do?tab=1", "1"},
              {"2", "火爆房间", "/index/gethot.do?tab=2", "1"},
              // A third tab: the home index shows two tabs at most.
              {"3", "活动", "/web/activity.html", "3"}};
  world.categories_ = {hot,
                       {"2", "音乐", "0", "2", {}, {}},
                       {"3", "聊天", "0", "3", {}, {}},
                       {"4", "才艺", "0", "4", {}, {}},
                       {"5", "活动专区", "2", "5", {}, "/web/activity.html"}};

  // The rooms of the chat server's demo (ChatRoomSetup.h) lead their categories.
  world.rooms_ = {{12345, "午夜音乐厅", "2", "880001", "小夜曲", 1280, 1, 3, ""},
                  {23456, "聊天室", "3", "880011", "主持人", 560, 0, 1, ""},
                  {34567, "贵宾房", "4", "880021", "贵宾", 88, 0, 1, "1234"}};
  // With the demo room above, each category comes to 30 rooms. The blocks cover 100101 to 100129,
  // 100201 to 100229 and 100301 to 100329, and the section lists below must name ids within them
  // or the demo rooms, as room() returns null for others.
  addGenerated(world.rooms_, "2", 100101, kMusicNames, 29);
  addGenerated(world.rooms_, "3", 100201, kChatNames, 29);
  addGenerated(world.rooms_, "4", 100301, kTalentNames, 29);

  // The hot lists: a section per room-list category (its title is the category's name, so its
  // "more" opens that category) with four rooms, and one of two rookies.
  world.sectionsByTab_["1"] = {{"11", "音乐", "229,118,167", {12345, 100101, 100102, 100103}},
                               {"12", "聊天", "90,160,230", {23456, 100201, 100202, 100203}},
                               {"13", "才艺", "240,170,60", {100301, 100302, 100303, 100304}},
                               {"14", "新人主播", "120,200,120", {100110, 100211}}};
  // Tab "3" gets no entry because it links to a web page; hotSections answers it with an empty
  // list.
  world.sectionsByTab_["2"] = {{"21", "音乐", "229,118,167", {100104, 100105, 100106, 100107}},
                               {"22", "聊天", "90,160,230", {100204, 100205, 100206}},
                               {"23", "才艺", "240,170,60", {100305, 100306, 100307, 100308}}};
  return world;
}

const std::vector<WorldSection>& CommunityWorld::hotSections(const std::string& tabId) const {
  // Static, so that the reference returned for an unknown tab outlives the call.
  static const std::vector<WorldSection> kNone;
  const auto it = sectionsByTab_.find(tabId);
  return it == sectionsByTab_.end() ? kNone : it->second;
}

const WorldRoom* CommunityWorld::room(int roomId) const {
  for (const auto& r : rooms_) {
    if (r.roomId == roomId) return &r;
  }
  return nullptr;
}

std::vector<const WorldRoom*> CommunityWorld::roomsOf(const std::string& categoryId) const {
  std::vector<const WorldRoom*> out;
  for (const auto& r : rooms_) {
    if (r.categoryId == categoryId) out.push_back(&r);
  }
  return out;
}

int CommunityWorld::totalOnline() const {
  int total = 0;
  for (const auto& r : rooms_) total += r.online;
  return total;
}

// The token is written only on success; on failure the caller's string is left as it was.
std::optional<WorldUser> CommunityWorld::logIn(const std::string& userId, const std::string& password,
                                               std::string& token) {
  platform::MutexLock lock(mutex_);
  for (const auto* list : {&accounts_, &registered_}) {
    for (const auto& user : *list) {
      // Accounts made by bindAccount have an empty password, so without the empty check an empty
      // input would log in to them.
      if (user.userId != userId || user.password.empty() || user.password != password) continue;
      token = giveTokenLocked(user.userId);
      return withNameLocked(user);
    }
  }
  return std::nullopt;
}

// The running number makes each login's token distinct, so earlier tokens of the same user stay
// valid. User 880001 with number 7 gets "meck-880001-7", followed by a dash and the signature when
// a key is set.
std::string CommunityWorld::giveTokenLocked(const std::string& userId) {
  const std::string number = std::to_string(nextToken_++);
  std::string token = "meck-" + userId + "-" + number;
  if (!tokenKey_.empty()) token += "-" + orderSignature({userId, number}, tokenKey_);
  tokens_[token] = userId;
  return token;
}

// Tokens given out earlier stay in tokens_ and are still recognised; the key affects later tokens
// and the signature check.
void CommunityWorld::setTokenKey(std::string key) {
  platform::MutexLock lock(mutex_);
  tokenKey_ = std::move(key);
}

// A signed token: "meck-<user id>-<number>-<signature of both with the key>".
std::optional<std::string> CommunityWorld::signedTokenUserLocked(const std::string& token) const {
  constexpr std::string_view kPrefix = "meck-";
  if (tokenKey_.empty() || token.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  // In "meck-880001-7-abc" userEnd is 11 and numberEnd is 13, leaving "abc" as the signature. An
  // unsigned token has no third dash and is turned down here. A user id must not contain a dash,
  // or the split would fall in the wrong place.
  const size_t userEnd = token.find('-', kPrefix.size());
  const size_t numberEnd = userEnd == std::string::npos ? std::string::npos : token.find('-', userEnd + 1);
  if (numberEnd == std::string::npos) return std::nullopt;
  const std::string userId = token.substr(kPrefix.size(), userEnd - kPrefix.size());
  const std::string number = token.substr(userEnd + 1, numberEnd - userEnd - 1);
  // The fields and their order must match giveTokenLocked, or tokens signed there are no longer
  // recognised.
  if (token.substr(numberEnd + 1) != orderSignature({userId, number}, tokenKey_)) return std::nullopt;
  return userId;
}

WorldUser CommunityWorld::registerAccount(const std::string& name, const std::string& password, std::string& token) {
  platform::MutexLock lock(mutex_);
  WorldUser user;
  user.userId = std::to_string(nextAccountNumber_++);
  user.name = name.empty() ? "KuvKuv" + user.userId : name;
  user.password = password;
  registered_.push_back(user);
  token = giveTokenLocked(user.userId);
  return user;
}

// The same party and open id lead back to the account made the first time, with a fresh token; a
// new pair creates an account.
WorldUser CommunityWorld::bindAccount(const std::string& partyId, const std::string& openId, std::string& token) {
  platform::MutexLock lock(mutex_);
  const std::string key = partyId + ":" + openId;
  if (const auto it = boundIds_.find(key); it != boundIds_.end()) {
    for (const auto& user : registered_) {
      if (user.userId == it->second) {
        token = giveTokenLocked(user.userId);
        return user;
      }
    }
  }
  WorldUser user;
  user.userId = std::to_string(nextAccountNumber_++);
  // Uses the last three digits, so id 700123 would end the name in 123. Ids need at least three
  // digits, as substr throws when the start lies past the end.
  user.name = "互联用户" + user.userId.substr(user.userId.size() - 3);
  registered_.push_back(user);
  boundIds_[key] = user.userId;
  token = giveTokenLocked(user.userId);
  return user;
}

bool CommunityWorld::isPhoneRegistered(const std::string& phone) const {
  platform::MutexLock lock(mutex_);
  return std::find(registeredPhones_.begin(), registeredPhones_.end(), phone) != registeredPhones_.end();
}

void CommunityWorld::markPhoneRegistered(const std::string& phone) {
  platform::MutexLock lock(mutex_);
  registeredPhones_.push_back(phone);
}

void CommunityWorld::keepPictureCode(const std::string& code) {
  platform::MutexLock lock(mutex_);
  pictureCodes_.push_back(code);
}

// A code works once: a match is erased. A code kept twice can be taken twice, and an empty one is
// refused even if it was kept.
bool CommunityWorld::takePictureCode(const std::string& code) {
  platform::MutexLock lock(mutex_);
  const auto it = std::find(pictureCodes_.begin(), pictureCodes_.end(), code);
  if (code.empty() || it == pictureCodes_.end()) return false;
  pictureCodes_.erase(it);
  return true;
}

void CommunityWorld::keepSmsCode(const std::string& phone, const std::string& code) {
  platform::MutexLock lock(mutex_);
  // A newer code replaces the phone's previous one. Reading it with smsCodeFor does not use it up.
  smsCodes_[phone] = code;
}

std::optional<std::string> CommunityWorld::smsCodeFor(const std::string& phone) const {
  platform::MutexLock lock(mutex_);
  const auto it = smsCodes_.find(phone);
  if (it == smsCodes_.end()) return std::nullopt;
  return it->second;
}

// First resolves the token to a user id, from the table or else by its signature, then looks the
// user up. A validly signed token still yields nothing when this world has no such user, for
// example one registered in an earlier run.
std::optional<WorldUser> CommunityWorld::userOfToken(const std::string& token) const {
  std::string userId;
  {
    platform::MutexLock lock(mutex_);
    const auto it = tokens_.find(token);
    if (it != tokens_.end()) {
      userId = it->second;
    } else if (const auto signedUser = signedTokenUserLocked(token)) {
      userId = *signedUser;
    } else {
      return std::nullopt;
    }
  }
  platform::MutexLock lock(mutex_);
  for (const auto* list : {&accounts_, &registered_}) {
    for (const auto& user : *list) {
      if (user.userId == userId) return withNameLocked(user);
    }
  }
  return std::nullopt;
}

bool CommunityWorld::renameUser(const std::string& userId, const std::string& name) {
  platform::MutexLock lock(mutex_);
  for (const auto* list : {&accounts_, &registered_}) {
    for (const auto& user : *list) {
      if (user.userId != userId) continue;
      // The new name is kept beside the account, leaving accounts_ and registered_ untouched;
      // withNameLocked lays it over the copy handed out. An unknown id records nothing.
      renamed_[userId] = name;
      return true;
    }
  }
  return false;
}

WorldUser CommunityWorld::withNameLocked(WorldUser user) const {
  if (const auto it = renamed_.find(user.userId); it != renamed_.end()) user.name = it->second;
  return user;
}

}  // namespace peers
