/*
 * Gives the gift panel's tests a room and its services held in memory, so that a test sets plain
 * fields and reads back what was asked for. GiftPanelEnvironment resets the shared platform
 * objects, opens a window and puts the fake people and the recording actions into a RoomContext,
 * with the services kept beside it. Inputs reach the panel through the overridden getters, and
 * sends, routes, tips and activity calls come back as vectors in call order. Changing a field
 * notifies nobody: a test fires an Observers member, calls present() or answers the waiting
 * balance requests.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "gifts/panel/GiftPanelServices.h"
#include "platform/Analytics.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "roomkit/ActivityManager.h"
#include "roomkit/GiftPanel.h"
#include "roomkit/GiftResources.h"
#include "roomkit/PresentGoodsKeys.h"
#include "roomkit/RoomActions.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomMembers.h"
#include "support/TestSupport.h"

// A catalogue or package gift for the panels' tests.
inline GiftItem panelGift(const std::string& baseId, const std::string& cid, const std::string& cname,
                          const std::string& name, const std::string& price = "10") {
  // The two ids differ by a leading 9, so base id "201" gets good id "9201" and a test can tell
  // which of them ended up in an order.
  GiftItem g;
  g.gift_baseGoodId = baseId;
  g.gift_goodId = "9" + baseId;
  g.gift_Cid = cid;
  g.gift_Cname = cname;
  g.gift_Name = name;
  g.gift_Price = price;
  return g;
}

// The price is "0" and the category is the package one, so the gift belongs to the package tab
// whatever `tab` says. A count of 0 is allowed and makes a used-up gift, which
// getUseablePackageItemList() leaves out.
inline GiftItem packageGift(const std::string& baseId, int64_t count, bool inLiveRoom,
                            const std::string& tab = "包裹") {
  GiftItem g = panelGift(baseId, GiftItem::kPackageCategoryId, tab, "选票" + baseId, "0");
  g.gift_Num = count;
  g.gift_InLiveRoom = inLiveRoom;
  g.gift_EndTime = "2026-12-31";
  return g;
}

// Returns a pointer to const, so the nobility has to be given here; two calls with the same id
// make two separate objects, which match by userID and not by address.
inline std::shared_ptr<const UserItem> giftUser(const std::string& id, int32_t nobility = 0) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = "用户" + id;
  u->nobility = nobility;
  return u;
}

// Observers of one kind: each added callback hears every fire().
template <class... Args>
class Observers {
 public:
  // The token carries the removal of this one callback. It holds the map weakly, so a token that
  // outlives the Observers object finds nothing to lock and does nothing.
  platform::ObserverToken add(std::function<void(Args...)> fn) {
    // Ids rise and are not reused, so a late removal cannot hit a newer callback, and the map's
    // key order is the order of registration.
    const int id = next_++;
    (*fns_)[id] = std::move(fn);
    return platform::ObserverToken([weak = std::weak_ptr(fns_), id] {
      if (auto f = weak.lock()) f->erase(id);
    });
  }
  void fire(Args... args) {
    // Works on a copy, because a callback may add or remove observers and would otherwise disturb
    // the iteration. One removed during the round is still called in it; one added waits for the
    // next fire().
    const auto copy = *fns_;
    for (const auto& [id, fn] : copy) fn(args...);
  }

 private:
  // Shared ownership exists for the tokens: their weak pointers need a shared_ptr to observe.
  std::shared_ptr<std::map<int, std::function<void(Args...)>>> fns_ =
      std::make_shared<std::map<int, std::function<void(Args...)>>>();
  int next_ = 0;
};

// The room's people as a test scripts them.
class FakeGiftRoomMembers : public RoomMembers {
 public:
  // An empty list and no list are different answers: usersList() passes nullopt on as it is, so a
  // test can script a room whose list is unknown by resetting this.
  std::optional<UserList> users = UserList{};
  std::optional<std::string> currentMic, leftMic, rightMic;
  UserList giftList;
  int64_t flowers = 0;
  Observers<> contactChanged;
  Observers<const platform::UserInfo&> presents;
  Observers<> flowerChanged;

  [[nodiscard]] std::string currentRoomID() const override { return "10001"; }
  [[nodiscard]] std::string currentRoomName() const override { return "测试房间"; }
  [[nodiscard]] std::string currentRoomUrlString() const override { return {}; }
  [[nodiscard]] std::optional<UserList> usersList() const override { return users; }
  // Does not return null for an unknown id: it makes a fresh user with nobility 0 instead. Entries
  // of `users` are dereferenced without a check, so a test must not put null pointers in the list.
  [[nodiscard]] UserPtr userWithId(const std::string& userId) const override {
    if (users) {
      for (const auto& u : *users) {
        if (u->userID == userId) return u;
      }
    }
    return giftUser(userId);
  }
  // Hands back an empty token and drops the callback, so a change to `users` is seen at the next
  // usersList() call and not through a notification.
  platform::ObserverToken observeUsersList(std::function<void()> /*changed*/) override { return {}; }
  [[nodiscard]] std::optional<std::string> currentMicUserID() const override { return currentMic; }
  [[nodiscard]] std::optional<std::string> leftMicUserID() const override { return leftMic; }
  [[nodiscard]] std::optional<std::string> rightMicUserID() const override { return rightMic; }
  [[nodiscard]] int32_t currentMicIndex() const override { return 0; }
  void updateMicUserItem(const UserItem& /*user*/) override {}
  [[nodiscard]] UserList giftPanelUserList() const override { return giftList; }
  // Assigning giftList does not trigger this. A test changes the list first and then fires
  // contactChanged, so that the callback reads the new people.
  platform::ObserverToken observeContactUserList(const std::function<void()>& changed) override {
    return contactChanged.add(changed);
  }
  platform::ObserverToken observePresentGoods(const std::function<void(const platform::UserInfo&)>& fn) override {
    return presents.add(fn);
  }
  [[nodiscard]] int64_t flowerNumber() const override { return flowers; }
  platform::ObserverToken observeFlowerNumber(const std::function<void()>& changed) override {
    return flowerChanged.add(changed);
  }
  bool controlUserSendTextWithUserId(const std::string& /*userId*/, bool /*isEnable*/) override { return false; }
  bool kickUserOutRoomWithUserId(const std::string& /*userId*/, const std::string& /*opReason*/) override {
    return false;
  }
  void setAllPlayerAudioEnable(bool /*on*/) override {}

  // The room reports a gift given by `sender`.
  void present(const std::string& sender, const std::string& baseGoodId, int count) {
    // The count travels as text, 66 as "66", under the same keys the panel reads. The callbacks
    // run inside this call, so a test can check the outcome on its next line.
    presents.fire(platform::UserInfo{{PRESENT_INROOM_SRCUSER_ID_KEY, sender},
                                     {PRESENT_INROOM_GIFT_ID_KEY, baseGoodId},
                                     {PRESENT_INROOM_GIFT_NUMBER_KEY, std::to_string(count)}});
  }
};

// The package holder as a test scripts it; sends are recorded.
class FakePackageGifts : public PackageGiftManager {
 public:
  std::vector<GiftItem> list;
  // Affects isLoading() and getOnlyPackageGiftNum(); the list getters keep answering from `list`
  // while it is set.
  bool loading = false;
  bool canSend = true;
  std::vector<std::string> sends;

  void sendPackageGiftInfoRequest() override {}
  // An empty package is reported as nullopt and not as an empty vector, so a caller has one case
  // for nothing there.
  [[nodiscard]] std::optional<std::vector<GiftItem>> getPackageItemList() const override {
    if (list.empty()) return std::nullopt;
    return list;
  }
  // A package that holds only used-up gifts also gives nullopt. With counts 4 and 0 the answer is
  // a single gift; once the 4 becomes 0 there is no list at all.
  [[nodiscard]] std::optional<std::vector<GiftItem>> getUseablePackageItemList() const override {
    std::vector<GiftItem> useable;
    for (const auto& g : list) {
      if (g.gift_Num > 0) useable.push_back(g);
    }
    if (useable.empty()) return std::nullopt;
    return useable;
  }
  // The first match in list order wins, and its count is not looked at, so a used-up gift marked
  // for the live room still makes showGiftInLiveRoom() true.
  [[nodiscard]] std::optional<GiftItem> getPackageGiftItem() const override {
    for (const auto& g : list) {
      if (g.gift_InLiveRoom) return g;
    }
    return std::nullopt;
  }
  [[nodiscard]] bool showGiftInLiveRoom() const override { return getPackageGiftItem().has_value(); }
  [[nodiscard]] int64_t getToaleNumOfPackageGift() const override {
    int64_t sum = 0;
    for (const auto& g : list) sum += g.gift_Num;
    return sum;
  }
  // Counts just the gifts marked for the live room, while getToaleNumOfPackageGift() adds up the
  // whole list. With 4 marked and 2 unmarked this gives 4 and the other 6; during loading this one
  // drops to 0.
  [[nodiscard]] int32_t getOnlyPackageGiftNum() const override {
    if (loading) return 0;
    int32_t sum = 0;
    for (const auto& g : list) {
      if (g.gift_InLiveRoom) sum += static_cast<int32_t>(g.gift_Num);
    }
    return sum;
  }
  // Looks up by good id and not by base id: a gift made by packageGift("50", ...) is found as
  // "950". An unknown id counts as 0.
  [[nodiscard]] int64_t getPackageNumWithItemID(const std::string& goodsId) const override {
    for (const auto& g : list) {
      if (g.gift_goodId == goodsId) return g.gift_Num;
    }
    return 0;
  }
  [[nodiscard]] std::optional<GiftItem> getPackageGiftItemWithID(const std::string& /*baseGoodId*/) const override {
    return std::nullopt;
  }
  [[nodiscard]] std::optional<std::string> getGiftIconPathWithItemID(const std::string& /*baseGoodId*/) const override {
    return std::nullopt;
  }
  [[nodiscard]] std::optional<std::string> getGiftToastTipsWithItemID(const std::string& /*goodsId*/) const override {
    return std::nullopt;
  }
  // The two overloads leave different text, so a test also sees which one was used: 5 to user 101
  // reads "5->101" here and "5x950/50->101" in the longer form. Neither lowers gift_Num; the test
  // has to replace the list itself.
  void sendGiftWithNumber(int64_t count, const std::string& userId) override {
    sends.push_back(std::to_string(count) + "->" + userId);
  }
  void sendGiftWithNumber(int64_t count, const std::string& userId, const std::string& goodsId,
                          const std::string& baseGoodsId) override {
    sends.push_back(std::to_string(count) + "x" + goodsId + "/" + baseGoodsId + "->" + userId);
  }
  [[nodiscard]] bool canSendDailyGift() const override { return canSend; }
  [[nodiscard]] bool isLoading() const override { return loading; }
};

// The activity manager's calls, in order.
class RecordingActivityManager : public QVActivityManager {
 public:
  // One shared vector keeps the order across different methods. Each entry has its arguments
  // inside the text, such as "balance(1200)".
  std::vector<std::string> calls;
  void setRoomAlertDelegate(std::weak_ptr<QVActivityManager_RoomAlertDelegate> /*delegate*/) override {}
  void dealActivityDataRequestType(int32_t type, const std::string& position) override {
    calls.push_back("activities(" + std::to_string(type) + "," + position + ")");
  }
  void getUserCurrentKuvConis(const std::string& coins) override { calls.push_back("balance(" + coins + ")"); }
  void getCurrentGiftCoinsNumer(const std::string& coins) override { calls.push_back("price(" + coins + ")"); }
  void controlRoomFirstRechargeAlertType() override { calls.emplace_back("rechargePrompt"); }
  std::string getUserNeedNumberOfKuvCoinsToSendGiftLabelText() override { return {}; }
  std::optional<std::string> getUserNeedNumberOfKuvCoinsToSendGift() override { return std::nullopt; }
  std::shared_ptr<platform::ui::View> roomAlertViewContentView() override { return nullptr; }
  // Compares whole entries, arguments included, so "balance" alone matches nothing while
  // "balance(1200)" does.
  [[nodiscard]] size_t count(const std::string& call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

// What the panels' world answers: a catalogue in memory, balances the test releases.
class FakeGiftServices : public GiftPanelServices {
 public:
  // The order of this vector decides the order of the tabs and of the gifts within each grid.
  std::vector<GiftItem> catalogue;
  bool busy = false;
  bool reachable = true;
  std::optional<std::string> songGiftId;
  int32_t maxCount = 9999;
  std::shared_ptr<FakePackageGifts> packages = std::make_shared<FakePackageGifts>();
  std::shared_ptr<RecordingActivityManager> activities = std::make_shared<RecordingActivityManager>();
  // Completions wait here until answerBalance(), so a test can look at the panel between the
  // question and the answer. The size tells how many requests are open.
  std::vector<BalanceCompletion> balanceRequests;

  [[nodiscard]] bool isLogin() const override { return UserManager::shareUserManager().isLogin(); }
  [[nodiscard]] std::shared_ptr<const UserItem> currentUser() const override {
    return UserManager::shareUserManager().userItem();
  }
  [[nodiscard]] bool networkReachable() const override { return reachable; }
  void requestBalance(BalanceCompletion completed) override { balanceRequests.push_back(std::move(completed)); }
  // Answers every balance request still waiting.
  void answerBalance(BalanceAnswer answer, const std::string& coins) {
    // The waiting completions are moved out before they run, so one that asks for the balance
    // again joins a new queue and is not answered in this round. The clear() is needed because a
    // moved-from vector has no guaranteed content.
    auto waiting = std::move(balanceRequests);
    balanceRequests.clear();
    for (auto& c : waiting) c(answer, coins);
  }
  // The first gift of each category stands for the category, in order of first appearance: nine
  // gifts of "101" followed by one of "201" and one of "301" give three entries. The completion
  // runs before this returns, and an empty catalogue completes with an empty list.
  void selectCategories(ListCompletion completed) override {
    std::vector<GiftItem> categories;
    for (const auto& g : catalogue) {
      const bool seen = std::any_of(categories.begin(), categories.end(),
                                    [&](const GiftItem& c) { return c.gift_Cid == g.gift_Cid; });
      if (!seen) categories.push_back(g);
    }
    completed(categories);
  }
  std::vector<GiftItem> giftsOfCategory(const std::string& categoryId) override {
    std::vector<GiftItem> gifts;
    for (const auto& g : catalogue) {
      if (g.gift_Cid == categoryId) gifts.push_back(g);
    }
    return gifts;
  }
  std::optional<GiftItem> giftWithBaseGoodId(const std::string& baseGoodId) override {
    for (const auto& g : catalogue) {
      if (g.gift_baseGoodId == baseGoodId) return g;
    }
    return std::nullopt;
  }
  [[nodiscard]] bool catalogueBusy() const override { return busy; }
  [[nodiscard]] std::optional<std::string> requestSongGiftId() const override { return songGiftId; }
  [[nodiscard]] std::shared_ptr<PackageGiftManager> packageGifts() const override { return packages; }
  [[nodiscard]] std::shared_ptr<QVActivityManager> activityManager() const override { return activities; }
  [[nodiscard]] int32_t maxTypedCount() const override { return maxCount; }
};

// What a panel asked of its room.
class RecordingGiftActions : public RoomActions {
 public:
  // Sending only records the order. The room's report of the gift does not follow by itself; a
  // test plays it with FakeGiftRoomMembers::present().
  std::vector<GiftOrder> gifts;
  std::vector<std::pair<int64_t, int32_t>> flowers;
  std::vector<RoomRoute> routes;
  std::vector<std::string> tips;
  void sendText(const std::string& /*text*/, int64_t /*receiverId*/, bool /*isPrivate*/) override {}
  void sendGift(const GiftOrder& order) override { gifts.push_back(order); }
  void sendFlowers(int64_t receiverId, int32_t count) override { flowers.emplace_back(receiverId, count); }
  // Reports success for any route, so the panel goes on as if the page had opened.
  bool open(const RoomRoute& route) override {
    routes.push_back(route);
    return true;
  }
  // Answers the current login state and shows no login page, so a guest simply gets false.
  bool requireLogin() override { return UserManager::shareUserManager().isLogin(); }
  void showTip(const std::string& text) override { tips.push_back(text); }
};

// A sandbox on the virtual clock with a key window of 320 x 568 points, a guest user
// "20000001" (logIn() logs in), the room's people, actions and the panels' world.
struct GiftPanelEnvironment {
  // Declared first and therefore destroyed last: the sandbox directory is still there while the
  // other members go.
  testsupport::TempDir dir;
  platform::TestMainLoop loop;
  std::shared_ptr<FakeGiftRoomMembers> members = std::make_shared<FakeGiftRoomMembers>();
  std::shared_ptr<RecordingGiftActions> actions = std::make_shared<RecordingGiftActions>();
  std::shared_ptr<FakeGiftServices> services = std::make_shared<FakeGiftServices>();
  std::shared_ptr<platform::ui::Window> window;
  RoomContextPtr context;

  // The platform objects are shared by the whole process, so they are reset before the window is
  // made; otherwise state from an earlier test could reach this one. The sandbox root comes first,
  // so that what follows works in this test's own directory.
  GiftPanelEnvironment() {
    platform::AppFolders::setSandboxRoot(dir.path());
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Keyboard::shared().reset();
    platform::Analytics::shared().clear();
    // The user item is shared too and keeps its fields between tests, so login, id and nobility
    // are all set again. A guest has the id as well; just the login flag tells the two apart.
    UserManager::shareUserManager().setIsLogin(false);
    UserManager::shareUserManager().userItem()->userID = "20000001";
    UserManager::shareUserManager().userItem()->nobility = 0;
    window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto ctx = std::make_shared<RoomContext>();
    ctx->members = members;
    ctx->actions = actions;
    context = ctx;
  }
  // The body runs before the members are destroyed, so the window and the room still exist while
  // the shared objects are reset. The stored defaults are cleared here and not in the constructor.
  ~GiftPanelEnvironment() {
    UserManager::shareUserManager().setIsLogin(false);
    platform::UserDefaults::standard().reset();
    platform::ui::Keyboard::shared().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
  }

  // Changes the shared user and notifies nobody, so call it before the panel is built if the panel
  // should start out logged in.
  void logIn(int32_t nobility = 0) {
    UserManager::shareUserManager().setIsLogin(true);
    UserManager::shareUserManager().userItem()->nobility = nobility;
  }
  // Returns one entry for each event of that name, with "" where the event has no label, so the
  // size is also the number of events.
  [[nodiscard]] std::vector<std::string> eventLabels(const std::string& name) const {
    std::vector<std::string> labels;
    for (const auto& r : platform::Analytics::shared().records()) {
      if (r.name == name) labels.push_back(r.attributes.count("label") ? r.attributes.at("label") : "");
    }
    return labels;
  }
};
