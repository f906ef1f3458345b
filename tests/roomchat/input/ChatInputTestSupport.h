#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "platform/SpeechKit.h"
#include "platform/ui/Keyboard.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/input/ChatInputPanel.h"
#include "roomkit/RoomActions.h"
#include "signalling/SendMessageItem.h"

// What the chat input asked of its room.
class RecordingRoomActions : public RoomActions {
 public:
  struct Line {
    std::string text;
    int64_t receiverId;
    bool isPrivate;
    friend bool operator==(const Line&, const Line&) = default;
  };
  std::vector<Line> lines;
  void sendText(const std::string& text, int64_t receiverId, bool isPrivate) override {
    lines.push_back({text, receiverId, isPrivate});
  }
  void sendGift(const GiftOrder& /*order*/) override {}
  void sendFlowers(int64_t /*receiverId*/, int32_t /*count*/) override {}
  bool open(const RoomRoute& /*route*/) override { return false; }
  bool requireLogin() override { return true; }
  void showTip(const std::string& /*text*/) override {}
};

// The room screen as the chat input's delegate: what it heard, in order.
class RecordingChatRoom : public QVChatViewControllerDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<SendMessageItem>> echoes;
  void chatPannelHideButtonDidSelected() override { calls.emplace_back("hide"); }
  void giftPannelDidSelected() override { calls.emplace_back("gift"); }
  void shadowTextFieldDidSelected() override { calls.emplace_back("guest"); }
  void chatMessageDidSent(const std::shared_ptr<SendMessageItem>& item) override {
    calls.emplace_back("echo");
    echoes.push_back(item);
  }
  void voiceCollectWillPrepareWithController() override { calls.emplace_back("prepare"); }
  void voiceCollectWillCollectWithController(int32_t secondsLeft) override {
    calls.push_back("collect(" + std::to_string(secondsLeft) + ")");
  }
  void voiceCollectWillAnalyzeWithController() override { calls.emplace_back("analyze"); }
  void voiceCollectEndWithController() override { calls.emplace_back("end"); }
  void voiceAnalyzeErrorWithController() override { calls.emplace_back("error"); }
  void chatPannelUserSelectListShowWithHeight(float height) override {
    calls.push_back("stripShown(" + std::to_string(static_cast<int>(height)) + ")");
  }
  void chatPannelUserSelectListTranslucentWithHeight(float height) override {
    calls.push_back("stripTranslucent(" + std::to_string(static_cast<int>(height)) + ")");
  }
  [[nodiscard]] size_t count(const std::string& call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

// A speech kit a test scripts: whether listening starts, and the reports it gives (from any
// thread, as the real kit may).
class ScriptedSpeechKit : public platform::SpeechKit, public std::enable_shared_from_this<ScriptedSpeechKit> {
 public:
  // Keeps the kit alive as long as the recogniser lives (the panel may outlive the test's kit).
  struct Recognizer : public platform::SpeechRecognizer {
    explicit Recognizer(std::shared_ptr<ScriptedSpeechKit> kit) : kit(std::move(kit)) {}
    void setParameter(const std::string& key, const std::string& value) override {
      kit->parameters.push_back(key + "=" + value);
    }
    bool startListening() override {
      kit->calls.emplace_back("start");
      return kit->startSucceeds;
    }
    void stopListening() override { kit->calls.emplace_back("stop"); }
    void cancel() override { kit->calls.emplace_back("cancel"); }
    std::shared_ptr<ScriptedSpeechKit> kit;
  };
  bool startSucceeds = true;
  std::string configuration;
  std::vector<std::string> parameters;
  std::vector<std::string> calls;
  std::weak_ptr<platform::SpeechRecognizerDelegate> delegate;

  std::unique_ptr<platform::SpeechRecognizer> createRecognizer(
      const std::string& config, std::weak_ptr<platform::SpeechRecognizerDelegate> d) override {
    configuration = config;
    delegate = std::move(d);
    return std::make_unique<Recognizer>(shared_from_this());
  }
  // The kit's reports.
  void speechBegins() {
    if (auto d = delegate.lock()) d->onBeginOfSpeech();
  }
  void results(const std::vector<std::string>& pieces) {
    platform::SpeechResultBatch batch(1);
    for (const auto& p : pieces) batch[0].emplace_back(p, 90);
    if (auto d = delegate.lock()) d->onResults(batch);
  }
  void completes(int code) {
    if (auto d = delegate.lock()) d->onCompleted(platform::SpeechError{code, {}});
  }
};

// The everyone entry of the public list.
inline std::shared_ptr<const UserItem> everyoneEntry() {
  auto u = std::make_shared<UserItem>();
  u->userID = "0";
  u->userName = "大家";
  return u;
}

// A chat input panel in a room's main view (320 x 548) on the virtual clock, with the room's
// actions and delegate recorded; the keyboard arrives with the field at 216 points.
struct ChatInputFixture {
  static constexpr double kMainHeight = 548;
  RoomChatTestEnvironment env;
  std::shared_ptr<RecordingRoomActions> actions = std::make_shared<RecordingRoomActions>();
  std::shared_ptr<RecordingChatRoom> room = std::make_shared<RecordingChatRoom>();
  std::shared_ptr<platform::ui::View> mainView;
  std::shared_ptr<ChatInputPanel> panel;

  ChatInputFixture() {
    platform::ui::Keyboard::shared().reset();
    auto ctx = std::make_shared<RoomContext>(*env.context);
    ctx->actions = actions;
    env.context = ctx;
    UserManager::shareUserManager().setIsLogin(true);
    env.members->users = RoomMembers::UserList{roomUser("20000001"), roomUser("101"), roomUser("102")};
    env.members->chatList = {everyoneEntry(), roomUser("101"), roomUser("102")};
    env.members->privateChatList = {roomUser("101"), roomUser("102")};
    mainView = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 20, 320, kMainHeight});
    env.window->addSubview(mainView);
    panel = ChatInputPanel::make(env.context);
    panel->setDelegate(room);
    panel->view()->setFrame(platform::ui::Rect{0, kMainHeight, 320, kMainHeight});
    mainView->addSubview(panel->view());
    panel->setShadowTextFieldHidden(true);
    env.loop.runUntilIdle();
  }
  ~ChatInputFixture() {
    platform::ui::Keyboard::shared().reset();
    platform::SpeechKit::setShared(nullptr);
  }

  // Where the bar's top is on screen (in the main view), once the panel has settled.
  double barTopOnScreen() {
    env.loop.advance(platform::seconds(1));
    return panel->view()->frame().y() + panel->contentHolderView()->frame().y();
  }
  // Opens the panel for typing as the room's input button does, and waits for the keyboard.
  void openForTyping() {
    panel->setControllerType(ReceiverSource::kChosenFromList);
    panel->switchDisplayType(ChatPanelDisplay::kOpenedForTyping);
    env.loop.advance(platform::seconds(1));
  }
  // Keys typed into whatever has the focus.
  static void type(const std::string& text) {
    if (auto* input = dynamic_cast<platform::ui::KeyInput*>(platform::ui::Responder::currentFirstResponder())) {
      input->insertText(text);
    }
  }
  static void pressReturn() {
    if (auto* input = dynamic_cast<platform::ui::KeyInput*>(platform::ui::Responder::currentFirstResponder())) {
      input->returnKey();
    }
  }
  std::string alertTitle() {
    auto alert = panel->lastAlert();
    return alert && alert->titleLabel() ? alert->titleLabel()->text() : std::string();
  }
  std::vector<std::string> modeNotices;
};
