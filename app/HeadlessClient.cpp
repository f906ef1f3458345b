#include "HeadlessClient.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "CoinPurchaseWalk.h"
#include "InitAnswerGate.h"
#include "MainJobSteps.h"
#include "PaymentRoadWalk.h"
#include "RoomVideo.h"
#include "ServiceFailureAlert.h"
#include "Walk.h"
#include "WayBackAudit.h"
#include "dataservice/DataCenter.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/TerminalText.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"
#include "shell/start/StartUpServices.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSession.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/QVMicItem.h"
#include "signalling/SendMessageItem.h"

namespace {

void say(const char* format, const std::string& a = {}, const std::string& b = {}, const std::string& c = {}) {
  std::printf(format, a.c_str(), b.c_str(), c.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

// A server's text as printed: nothing that steers the terminal, cut to a line's worth between
// whole characters, so that no reply floods or rewrites the terminal.
std::string printable(const std::string& text) {
  constexpr size_t kMaxBytes = 64;
  return terminalLine(text, kMaxBytes);
}

std::string nameOf(const std::shared_ptr<const UserItem>& user) {
  if (!user) return "?";
  return printable(user->userName.empty() ? user->userID : user->userName);
}

// The steps of the main job and their own time-outs: each request's 10 s plus slack, the
// room look-up's list fetch, connection and answer, and the chat server's connection and login.
constexpr char kInitStep[] = "init";
constexpr char kLookUpStep[] = "room look-up";
constexpr char kChatStep[] = "chat server login";
constexpr auto kRequestStepTimeOut = std::chrono::seconds(12);
constexpr auto kLookUpTimeOut = std::chrono::seconds(10);
constexpr auto kChatTimeOut = std::chrono::seconds(15);
// How often the client looks whether the video area shows a playing slot.
constexpr double kPlayCheckSeconds = 0.25;
// Longer than a push's slide, so a snapshot shows the settled screen.
constexpr double kSettleSeconds = 0.6;

// What failed and why, for a failed request.
std::string reasonOf(const ResponsePtr& response) {
  if (!response) return "no answer";
  if (!response->failureReason.empty()) return response->failureReason;
  return printable(response->errorInfo);
}

// The start-up services of the product, with the init answer reported to the main job's steps
// (the application delegate reads no answer: it only learns success or failure).
class ReportingStartUpServices : public StartUpServices {
 public:
  using InitAnswer = std::function<void(const ResponsePtr&, bool ok)>;
  ReportingStartUpServices(std::shared_ptr<StartUpServices> inner, InitAnswer answered,
                           std::shared_ptr<InitAnswerGate> gate)
      : inner_(std::move(inner)), answered_(std::move(answered)), gate_(std::move(gate)) {}

  void sendInitRequest(Target t, ResponseHandler s, ResponseHandler f) override {
    inner_->sendInitRequest(
        std::move(t),
        [answered = answered_, gate = gate_, s = std::move(s)](const ResponsePtr& r) {
          gate->pass([answered, s, r] {
            answered(r, true);
            if (s) s(r);
          });
        },
        [answered = answered_, gate = gate_, f = std::move(f)](const ResponsePtr& r) {
          gate->pass([answered, f, r] {
            answered(r, false);
            if (f) f(r);
          });
        });
  }
  void sendMeckLogin(const std::string& m, Target t, ResponseHandler s, ResponseHandler f) override {
    inner_->sendMeckLogin(m, std::move(t), std::move(s), std::move(f));
  }
  void requestHomeList(const std::string& u, Target t, ResponseHandler s, ResponseHandler f) override {
    inner_->requestHomeList(u, std::move(t), std::move(s), std::move(f));
  }
  bool isLogin() override { return inner_->isLogin(); }
  void setIsLogin(bool on) override { inner_->setIsLogin(on); }
  std::string meckToken() override { return inner_->meckToken(); }
  bool hasSavedAccount() override { return inner_->hasSavedAccount(); }
  void restorePreviousLogin() override { inner_->restorePreviousLogin(); }
  void becomeGuest() override { inner_->becomeGuest(); }
  void reportDeviceToken(const std::string& type) override { inner_->reportDeviceToken(type); }
  bool isNetworkReachable() override { return inner_->isNetworkReachable(); }
  void addGrayscaleHeader() override { inner_->addGrayscaleHeader(); }
  std::string grayscale() override { return inner_->grayscale(); }
  void startAnalytics(const std::string& flag) override { inner_->startAnalytics(flag); }
  void updateGiftResourceData() override { inner_->updateGiftResourceData(); }
  void startPackageGifts() override { inner_->startPackageGifts(); }
  void registerForRemoteNotifications() override { inner_->registerForRemoteNotifications(); }
  void startTrackLog() override { inner_->startTrackLog(); }
  void openRoomQuerySessions() override { inner_->openRoomQuerySessions(); }
  void copyChatBoardPagesIfNeeded() override { inner_->copyChatBoardPagesIfNeeded(); }
  void updateChatBoardPages() override { inner_->updateChatBoardPages(); }
  void showTermsIfNeverAgreed() override { inner_->showTermsIfNeverAgreed(); }
  void requestCheckAppVersion() override { inner_->requestCheckAppVersion(); }
  bool versionCheckSucceeded() override { return inner_->versionCheckSucceeded(); }
  void requestDailyActivity() override { inner_->requestDailyActivity(); }
  void updatePaymentAmounts() override { inner_->updatePaymentAmounts(); }

 private:
  std::shared_ptr<StartUpServices> inner_;
  InitAnswer answered_;
  std::shared_ptr<InitAnswerGate> gate_;
};

}  // namespace

bool HeadlessClient::isRoomId(const std::string& text) {
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return text.find_first_not_of('0') != std::string::npos;
}

HeadlessClient::HeadlessClient(Options options)
    : steps_(std::make_shared<MainJobSteps>()), options_(std::move(options)) {}

HeadlessClient::~HeadlessClient() {
  if (playCheck_) playCheck_->invalidate();
  platform::RunLoop::main().cancelPerforms(this);
}

bool HeadlessClient::anyStepFailed() const { return steps_->failures() > 0; }

void HeadlessClient::start() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto observe = [&](const char* name, void (HeadlessClient::*handler)(const platform::Notification&)) {
    observers_.push_back(center.observe(name, nullptr, platform::bindWeak(weak_from_this(), handler)));
  };
  observe(CqsSessionManagerRoomInfoGotNotification, &HeadlessClient::onRoomInfo);
  observe(CqsSessionManagerRoomInfoRequestFailNotification, &HeadlessClient::onRoomFail);
  observe(kRoomsInfoGotNotification, &HeadlessClient::onRoomQueryAnswer);
  observe(QVLiveCASLoginSuccessNotificationName, &HeadlessClient::onLogin);
  observe(QVLiveCASDidDisconnectNotificationName, &HeadlessClient::onDisconnect);
  observe(QVLivePresentGoodsNotificationName, &HeadlessClient::onGift);
  observers_.push_back(
      center.observe(kNewMsgRecv, nullptr, platform::bindWeak(weak_from_this(), &HeadlessClient::onMessage)));
  observers_.push_back(center.observe(
      QVLiveGotMicUsersNotificationName, nullptr,
      platform::bindWeak(weak_from_this(), [](HeadlessClient& self, const auto&) { self.printMics(); })));
  observers_.push_back(center.observe(
      QVLiveRoomUserListChangedNotificationName, nullptr,
      platform::bindWeak(weak_from_this(), [](HeadlessClient& self, const auto&) { self.printMembers(); })));
  observers_.push_back(center.observe(
      InitRequestSuccessNotification, nullptr,
      platform::bindWeak(weak_from_this(), [](HeadlessClient& self, const auto&) { self.onInitAnswered(); })));
  say("kuvkuv: HTTP service %s", options_.baseUrl);
  if (options_.walk && !options_.chooserRoad) clearSnapshots();
  launch();
}

// The application as the system starts it: the delegate builds the window and the root, puts up
// the splash and sends the init request; the room screen is made through the room hook.
void HeadlessClient::launch() {
  // A room named on the command line that cannot be entered ends the run: nothing else is asked.
  // Without the service's init nothing of the walk or the room can work: a scripted run ends;
  // the window says so and lets the user try again or quit.
  steps_->setOnFailure([weak = weak_from_this()](const std::string& step, const std::string& reason) {
    auto self = weak.lock();
    if (!self || !self->onFinished_) return;
    if (step == kInitStep) {
      if (!self->options_.walk) {
        self->showServiceFailure(reason);
        return;
      }
      platform::RunLoop::main().postAsync([finished = self->onFinished_] { finished(); });
      return;
    }
    // In a window left to the user, the room screen says what went wrong and the window stays.
    if (!self->options_.roomId || !self->options_.walk) return;
    if (step == kLookUpStep || step == kChatStep) {
      platform::RunLoop::main().postAsync([finished = self->onFinished_] { finished(); });
    }
  });
  QVLiveRoomViewController::installAsLiveRoomScreenMaker();
  const auto host = NetConfiguration::hostOfBaseUrl(options_.baseUrl).value_or("127.0.0.1");
  const auto port = options_.baseUrl.rfind(':');
  const bool hasPort = port != std::string::npos && port > options_.baseUrl.find("://") + 2;
  AppDelegate::Settings settings{hasPort ? host + options_.baseUrl.substr(port) : host};
  // A walk looks at the splash before the init answer takes it away.
  initGate_ = std::make_shared<InitAnswerGate>(options_.walk && !options_.roomId);
  auto services = std::make_shared<ReportingStartUpServices>(
      makeDefaultStartUpServices(),
      [weak = weak_from_this()](const ResponsePtr& r, bool ok) {
        auto self = weak.lock();
        if (!self || !self->steps_->pending(kInitStep)) return;
        if (ok) {
          self->initSucceeded_ = true;
          self->steps_->succeed(kInitStep);
          return;
        }
        self->steps_->fail(kInitStep, reasonOf(r));
      },
      initGate_);
  app_ = AppDelegate::make(settings, services);
  say("kuvkuv: init request (system/init.do), first home page (index/getindex.do?type=1&page=1)");
  steps_->begin(kInitStep, kRequestStepTimeOut);
  app_->didFinishLaunchingWithOptions();
  if (options_.walk && !options_.roomId) startWalk();
}

void HeadlessClient::showServiceFailure(const std::string& reason) {
  say("kuvkuv: the service at %s cannot be reached (%s): the window asks to retry or quit", options_.baseUrl, reason);
  const std::weak_ptr<HeadlessClient> weak = weak_from_this();
  serviceFailure_ = std::make_shared<ServiceFailureAlert>(
      [weak] {
        if (const auto self = weak.lock()) self->relaunch();
      },
      [weak] {
        const auto self = weak.lock();
        if (self && self->onFinished_) self->onFinished_();
      });
  serviceFailure_->show(options_.baseUrl, reason);
}

// The start-up again, from a fresh application: what the failed one made goes first.
void HeadlessClient::relaunch() {
  say("kuvkuv: trying the service at %s again", options_.baseUrl);
  ScreenHooks::reset();
  app_.reset();
  initSucceeded_ = false;
  launch();
}

void HeadlessClient::onInitAnswered() {
  // The application goes on without the service's answer when the init failed or ran out of
  // its time (as a guest, or with the saved account): that is no answer to report.
  auto& users = UserManager::shareUserManager();
  if (initSucceeded_) {
    say("kuvkuv: init answered: %s, user %s", users.isLogin() ? "logged in" : "guest",
        printable(users.userItem()->userID));
  }
  initAnswered_ = true;
  if (options_.roomId) enterRoom(*options_.roomId, {});
}

void HeadlessClient::openHandedOverRoom(const std::string& roomId) {
  if (!isRoomId(roomId)) return;
  say("kuvkuv: a later start handed over room %s", roomId);
  if (!initAnswered_) {
    options_.roomId = roomId;
    return;
  }
  const auto shown =
      app_ && app_->qvNavigationController()
          ? std::dynamic_pointer_cast<QVLiveRoomViewController>(app_->qvNavigationController()->topViewController())
          : nullptr;
  if (shown) {
    if (shown->roomItem() && shown->roomItem()->roomId.value_or("") == roomId) return;
    shown->onClickedShutdownButton();
  }
  enterRoom(roomId, {});
}

void HeadlessClient::startWalk() {
  WalkContext context{app_, {}, options_.smsCodeFor, [gate = initGate_] { gate->release(); }};
  walk_ = std::make_shared<Walk>(
      context, options_.chooserRoad ? chooserRoadStops() : walkStops(),
      [weak = weak_from_this()](const std::string& name, const std::string& what) {
        auto self = weak.lock();
        if (!self) return false;
        self->snapshot(name, what);
        // Every screen the walk shows has a way back a user can take.
        if (const auto deadEnd = deadEndShown()) self->steps_->fail("way back", "at stop " + name + ": " + *deadEnd);
        return true;
      },
      [weak = weak_from_this()](bool allStops) {
        auto self = weak.lock();
        if (!self) return;
        self->walkEnded_ = true;
        if (!allStops) self->steps_->fail("walk", "a stop's screen never showed");
        say(allStops ? "kuvkuv: the walk is done" : "kuvkuv: the walk stopped early");
        if (self->onFinished_) self->onFinished_();
      });
  walk_->start();
}

// A run's snapshots replace the previous run's.
void HeadlessClient::clearSnapshots() {
  const auto folder = platform::AppFolders::documents() / "snapshots";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".png") std::filesystem::remove(entry.path(), ec);
  }
}

void HeadlessClient::stop(RunEnd end) {
  // Nothing of the run may outlast it: the room is left (its screen pops, its players and chat
  // session close), requests under way are cancelled and the room-query connection closes.
  if (playCheck_) playCheck_->invalidate();
  if (coins_) {
    DataCenter::sharedDataCenter().cancelDataRequest(coins_);
    coins_->stop();
  }
  const char* const endedBy = end == RunEnd::kBound         ? "stopped at the bound"
                              : end == RunEnd::kInterrupted ? "interrupted"
                              : end == RunEnd::kClosed      ? "the window was closed"
                                                            : "";
  if (walk_ && !walk_->done() && !walkEnded_) {
    if (end == RunEnd::kFinished) {
      steps_->fail("walk", "stop \"" + walk_->currentStop() + "\" not finished when the run ended");
    } else {
      say("kuvkuv: %s after %s of %s stops", endedBy, std::to_string(walk_->stopsDone()),
          std::to_string(walk_->stopCount()));
    }
  } else if (end == RunEnd::kBound || end == RunEnd::kInterrupted) {
    say("kuvkuv: %s", endedBy);
  }
  walk_.reset();
  auto screen = roomScreen_.lock();
  if (!screen && app_ && app_->qvNavigationController()) {
    screen = std::dynamic_pointer_cast<QVLiveRoomViewController>(app_->qvNavigationController()->topViewController());
  }
  if (screen) {
    say("kuvkuv: leaving the room");
    screen->onClickedShutdownButton();
  }
  observers_.clear();
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
  CqsSessionManager::sharedManager()->closeSessionManager();
  ScreenHooks::reset();
  app_.reset();
  if (end == RunEnd::kFinished) {
    steps_->endRun();
  } else {
    steps_->abandonRun(endedBy);
  }
}

void HeadlessClient::enterRoom(const std::string& roomId, const std::string& roomName) {
  roomId_ = roomId;
  say("kuvkuv: entering room %s: the room screen looks it up on the room-query server (4005)", roomId);
  steps_->begin(kLookUpStep, kLookUpTimeOut, [] {
    const auto manager = CqsSessionManager::sharedManager();
    if (manager->cqsList().empty()) return std::string("no room-query server list was received");
    if (manager->closedBeforeAnswerCount() > 0) {
      return "the room-query server closed " + std::to_string(manager->closedBeforeAnswerCount()) +
             " connections before answering";
    }
    if (!manager->cqsSessionConnected()) return std::string("no room-query server could be reached");
    return std::string("the room-query server did not answer");
  });
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = roomId;
  if (!roomName.empty()) room->roomName = roomName;
  app_->mainViewController()->enterLiveRoomWithRoomItem(room, std::nullopt);
  roomScreen_ =
      std::dynamic_pointer_cast<QVLiveRoomViewController>(app_->qvNavigationController()->topViewController());
  playCheck_ = platform::Timer::scheduledTimer(platform::seconds(kPlayCheckSeconds), true,
                                               platform::bindWeak(weak_from_this(), &HeadlessClient::checkPlaying));
}

void HeadlessClient::onRoomInfo(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoGotNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  if (!steps_->pending(kLookUpStep)) return;
  const auto& server = (*room)->casSvrItem;
  if (!server || server->svrAddr.empty()) {
    steps_->fail(kLookUpStep, "the answer names no chat server");
    return;
  }
  if (!server->hasUsablePort()) {
    steps_->fail(kLookUpStep, "the chat server's port is not in 1..65535");
    return;
  }
  steps_->succeed(kLookUpStep);
  say("kuvkuv: room %s is on chat server %s:%s (4023)", roomId_, printable(server->svrAddr), server->svrPort);
  say("kuvkuv: connecting to the chat server and logging in as %s",
      printable(UserManager::shareUserManager().userItem()->userID));
  steps_->begin(kChatStep, kChatTimeOut);
}

void HeadlessClient::onRoomFail(const platform::Notification& n) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoRequestFailNotificationItemKey);
  if (!room || !*room || (*room)->roomId.value_or("") != roomId_) return;
  if (!steps_->pending(kLookUpStep)) return;
  // A look-up that failed for want of a working connection says so; otherwise it was refused.
  const std::string& reason = CqsSessionManager::sharedManager()->lastFailureReason();
  steps_->fail(kLookUpStep, reason.empty() ? "refused: the room-query servers could not resolve the room" : reason);
}

// The room-query server answers a look-up of a room it does not have with a list without it:
// the look-up manager lets such a look-up run out its time-outs and rounds (seconds), but
// a run that named the room learns the answer at once.
void HeadlessClient::onRoomQueryAnswer(const platform::Notification& n) {
  if (!steps_->pending(kLookUpStep)) return;
  using Rooms = std::vector<std::shared_ptr<const QVRoomItem>>;
  const auto* rooms = n.value<Rooms>(kRoomsInfoGotNotificationRoomsInfoListKey);
  // Only an empty answer while this run's look-up is the one out is an answer about it.
  if (!rooms || !rooms->empty() || CqsSessionManager::sharedManager()->requestingCount() > 1) return;
  steps_->fail(kLookUpStep, "the room-query server has no room " + roomId_);
}

void HeadlessClient::onLogin(const platform::Notification& /*n*/) {
  if (loggedIn_) return;
  loggedIn_ = true;
  if (steps_->pending(kChatStep)) steps_->succeed(kChatStep);
  say("kuvkuv: entered the room");
  // The walk takes its own snapshots; in a window without a walk the room is the user's.
  if (walk_ || !options_.walk) return;
  // Once the room screen's push has slid in.
  platform::RunLoop::main().performAfterDelay(
      shared_from_this(), "entrySnapshot", platform::seconds(kSettleSeconds), [](HeadlessClient& self) {
        self.snapshot("entered", "after the entry");
        const std::weak_ptr<HeadlessClient> weak = self.weak_from_this();
        self.coins_ = std::make_shared<CoinPurchaseWalk>(self.app_->qvNavigationController(),
                                                         [weak](const std::string& name, const std::string& what) {
                                                           if (const auto client = weak.lock())
                                                             client->snapshot(name, what);
                                                         });
        self.coins_->setOnBack([weak] {
          const auto client = weak.lock();
          if (!client) return;
          // What happened in the room while the coin list covered it is drawn now.
          if (client->giftWaiting_) client->snapshot("gift", "after a gift");
          client->giftWaiting_ = false;
          client->checkPlaying();
        });
        self.coins_->start(self.roomScreen_.lock());
      });
}

void HeadlessClient::onDisconnect(const platform::Notification& n) {
  int type = 0;
  if (const auto* info = std::any_cast<platform::UserInfo>(&n.object)) {
    const auto it = info->find(keyCasSessionProtocalDiconnectTypeKey);
    if (it != info->end()) {
      if (const auto* value = std::any_cast<int>(&it->second)) type = *value;
    }
  }
  say("kuvkuv: chat server disconnected (type %s)", std::to_string(type));
  if (steps_->pending(kChatStep)) steps_->fail(kChatStep, "disconnected before the login was answered");
}

void HeadlessClient::onGift(const platform::Notification& /*n*/) {
  if (sawGift_) return;
  sawGift_ = true;
  say("kuvkuv: a gift was given in the room");
  if (coins_ && coins_->covers()) {
    giftWaiting_ = true;  // drawn once the room shows again
    return;
  }
  if (!walk_) snapshot("gift", "after a gift");
}

bool HeadlessClient::videoPlays() const {
  const auto screen = roomScreen_.lock();
  return screen && roomVideoShows(*screen);
}

void HeadlessClient::checkPlaying() {
  if (sawPlaying_ || !videoPlays() || (coins_ && coins_->covers())) return;
  sawPlaying_ = true;
  if (playCheck_) playCheck_->invalidate();
  say("kuvkuv: the video area plays microphone %s", std::to_string(QVLiveManager::manager()->currentMicIndex()));
  snapshot("playing", "with the video playing");
}

// The key window drawn at scale 1 into Documents/snapshots/<name>.png of the sandbox.
void HeadlessClient::snapshot(const std::string& name, const std::string& what) {
  if (!options_.walk) return;  // nothing scripted runs in a window left to the user
  const auto window = platform::ui::Application::shared().keyWindow();
  if (!window) return;
  const auto folder = platform::AppFolders::documents() / "snapshots";
  if (!platform::AppFolders::makePrivateFolder(folder)) {
    say("kuvkuv: no folder for snapshots at %s", folder.string());
    return;
  }
  platform::ui::ImageRef picture = options_.screenshot ? options_.screenshot() : nullptr;
  if (!picture) picture = platform::ui::renderView(*window, 1);
  const auto path = folder / (name + ".png");
  if (!picture || !picture->writePNG(path)) {
    say("kuvkuv: the snapshot %s could not be written to %s", what, path.string());
    return;
  }
  snapshots_.push_back(path.string());
  say("kuvkuv: snapshot %s: %s", what, path.string());
}

void HeadlessClient::printMembers() {
  const auto members = QVLiveManager::manager()->usersList();
  // A room's audience runs to dozens: the first few names stand for it.
  constexpr size_t kNamesShown = 6;
  std::string names;
  for (size_t i = 0; i < members.size() && i < kNamesShown; ++i) names += (i == 0 ? "" : ", ") + nameOf(members[i]);
  if (members.size() > kNamesShown) names += ", …";
  say("kuvkuv: members (%s): %s", std::to_string(members.size()), names);
}

void HeadlessClient::printMics() {
  const auto& state = QVLiveManager::manager()->roomMicStatus();
  if (!state) return;
  for (const auto& mic : state->micList()) {
    say("kuvkuv: microphone %s: %s", std::to_string(mic->micIndex), nameOf(mic->speakUserItem));
  }
}

void HeadlessClient::onMessage(const std::shared_ptr<const SendMessageItem>& item) {
  if (!item) return;
  // The loopback rooms talk a few lines a second: the first few are printed, the rest are on the boards.
  constexpr int kPrintedLines = 5;
  if (++chatLines_ > kPrintedLines) return;
  say("kuvkuv: chat %s: %s%s", nameOf(item->srcUserItem), printable(item->message),
      chatLines_ == kPrintedLines ? " (further lines only on the chat boards)" : "");
}
