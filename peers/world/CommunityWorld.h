#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace peers {

// The loopback community: who its users are, which home categories and rooms it has, and what
// its home lists show. One world per loopback service; the HTTP routes of every area
// (WorldAreas.h) answer from it, and the room servers carry its rooms.
//
// The catalogue (users, categories, rooms, sections) is fixed once made; what changes as the
// client talks to the world (who is logged in with which token) is guarded by the world's lock,
// so routes may answer from any of the HTTP service's worker threads.

// A registered account, or the guest the init answer names.
struct WorldUser {
  std::string userId;
  std::string name;
  std::string password;  // empty for the guest: no login with a password
  int64_t coins = 0;     // 酷币 balance
  int redDiamondLevel = 0;
  int yellowVipLevel = 0;
  int nobleLevel = 0;  // 0 … 6
};

// A tab of a tabbed category ("1").
struct WorldTab {
  std::string id;
  std::string title;
  std::string path;    // the tab's list path on the service ("/index/gethot.do?tab=1"), or a page URL
  std::string layout;  // "1" hot list, "3" web page
};

// A home category of the drawer.
struct WorldCategory {
  std::string id;
  std::string name;
  std::string type;    // "0" room list, "1" tabs, "2" web page
  std::string iconId;  // the drawer's icon "index_category_list_<iconId>_normal"
  std::vector<WorldTab> tabs;
  std::string webPath;  // type "2": the page's path on the service
};

// A room with its anchor.
struct WorldRoom {
  int roomId = 0;
  std::string name;
  std::string categoryId;
  std::string anchorId;
  std::string anchorName;  // may be empty: the lists then show the room's name
  int online = 0;
  int weekRank = 0;  // 1 … 3: a week-rank badge; 0: none
  int mics = 1;      // occupied microphones, 1 … 3
  std::string password;
};

// A section of a hot list: a title (the name of the category it stands for), a colour and rooms.
struct WorldSection {
  std::string id;
  std::string title;
  std::string color;  // "r,g,b"
  std::vector<int> roomIds;
};

class CommunityWorld {
 public:
  // The world of the demo and the main job: a guest, two accounts, a tabbed home category, three
  // room-list categories of 30 rooms each, a web category, and the hot lists' sections.
  static CommunityWorld makeDemo();

  CommunityWorld() = default;
  CommunityWorld(const CommunityWorld& other);
  CommunityWorld& operator=(const CommunityWorld&) = delete;

  const WorldUser& guest() const { return guest_; }
  const std::vector<WorldUser>& accounts() const { return accounts_; }
  const std::vector<WorldCategory>& categories() const { return categories_; }
  const std::vector<WorldRoom>& rooms() const { return rooms_; }
  const std::vector<WorldSection>& hotSections(const std::string& tabId) const;

  const WorldRoom* room(int roomId) const;
  std::vector<const WorldRoom*> roomsOf(const std::string& categoryId) const;
  int totalOnline() const;

  // The account with this id and password, or none; a successful login is given a token.
  std::optional<WorldUser> logIn(const std::string& userId, const std::string& password, std::string& token);
  // The account a token was given to, or none.
  std::optional<WorldUser> userOfToken(const std::string& token) const;
  // With a key, the tokens this world gives carry a signature with it, and a token of an earlier
  // world with the same key is taken as that world gave it: a login outlives the service. Empty
  // (the default): a token lives as long as this world. Set before the world serves.
  void setTokenKey(std::string key);

  // A nickname change: later look-ups of the account (login, token) carry the new name; false for
  // no such account.
  bool renameUser(const std::string& userId, const std::string& name);

  // Registration. A new account (the next free KuvKuv number) with this name and password; it
  // can log in at once and is given a token (`token`).
  WorldUser registerAccount(const std::string& name, const std::string& password, std::string& token);
  // The account bound to a QQ or Weibo id, made on its first sign-in; given a token.
  WorldUser bindAccount(const std::string& partyId, const std::string& openId, std::string& token);
  // A phone number registers once.
  bool isPhoneRegistered(const std::string& phone) const;
  void markPhoneRegistered(const std::string& phone);
  // Picture codes the service gave out (each accepted once), and the SMS code last sent to a phone.
  void keepPictureCode(const std::string& code);
  bool takePictureCode(const std::string& code);
  void keepSmsCode(const std::string& phone, const std::string& code);
  [[nodiscard]] std::optional<std::string> smsCodeFor(const std::string& phone) const;

  // Rooms a list page holds.
  static constexpr int kRoomsPerPage = 10;

 private:
  WorldUser guest_;
  std::vector<WorldUser> accounts_;
  std::vector<WorldCategory> categories_;
  std::vector<WorldRoom> rooms_;
  std::map<std::string, std::vector<WorldSection>> sectionsByTab_;

  mutable platform::Mutex mutex_;
  std::map<std::string, std::string> tokens_ GUARDED_BY(mutex_);  // token -> user id
  std::string tokenKey_ GUARDED_BY(mutex_);
  int nextToken_ GUARDED_BY(mutex_) = 1;
  // What registration adds.
  std::vector<WorldUser> registered_ GUARDED_BY(mutex_);
  std::map<std::string, std::string> boundIds_ GUARDED_BY(mutex_);  // partyId + ":" + openId -> user id
  std::vector<std::string> registeredPhones_ GUARDED_BY(mutex_);
  std::vector<std::string> pictureCodes_ GUARDED_BY(mutex_);
  std::map<std::string, std::string> smsCodes_ GUARDED_BY(mutex_);
  int nextAccountNumber_ GUARDED_BY(mutex_) = 880100;
  std::map<std::string, std::string> renamed_ GUARDED_BY(mutex_);  // user id -> new name

  std::string giveTokenLocked(const std::string& userId) REQUIRES(mutex_);
  // The user id of a signed token of this key, or none.
  std::optional<std::string> signedTokenUserLocked(const std::string& token) const REQUIRES(mutex_);
  WorldUser withNameLocked(WorldUser user) const REQUIRES(mutex_);
};

}  // namespace peers
