#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ObserverToken.h"
#include "roomchat/boards/ChatBoardLinks.h"
#include "roomkit/ChatBoard.h"
#include "roomkit/LoginHub.h"
#include "roomkit/RoomContext.h"

class ChatBoardFeed;
class QVLivePopView;

// What a board reads and writes besides its page: the room's chat history (the live room's) and
// the page's address (the page keeper's). app/ fills them; a test gives its own.
struct ChatBoardSources {
  std::function<void(const std::string& script, bool onPublicBoard)> saveHistory;
  std::function<std::vector<std::string>(bool onPublicBoard)> history;
  // Empty: LocalChatWebManager's address.
  std::function<std::string()> pageAddress;
  // The page was not ready in time, just before its one reload. Empty: with the manager's
  // address, LocalChatWebManager puts the packaged page back in place of an installed update.
  std::function<void()> pageNotReady;
};

// One chat board of a room, the public or the private one: the room chat's page in a web view,
// driven by one script call per room event (ChatBoardScript), in the order ChatBoardFeed keeps.
// The page's navigations are touch messages (the feed's pause) and in-app links
// (ChatBoardLinks): a tapped name opens the user pop in the room's main view, other links open
// pages, the login or recharge, or ask the room screen (the delegate). The board loads only its
// own page.
//
// Main thread only; the web view's calls and the feed's steps come on the main run loop.
class LiveChatWebBoard : public QVLiveChatWebViewController, public LoginSuccessDelegate {
 public:
  static constexpr char kLayoutName[] = "QVLiveChatWebViewController";

  static std::shared_ptr<LiveChatWebBoard> make(RoomContextPtr context, bool isPublicBoard, ChatBoardSources sources);
  ~LiveChatWebBoard() override;

  void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  bool loadJsData(const ChatBoardLine& line) override;
  void clearChat() override;
  void setViewInteractionEnable(bool enabled);
  void removePopView();
  [[nodiscard]] std::shared_ptr<QVLivePopView> popView() const { return popView_.lock(); }
  [[nodiscard]] bool isPublicPage() const { return isPublicPage_; }
  [[nodiscard]] int micCount() const { return micCount_; }
  [[nodiscard]] const ChatBoardFeed& feed() const { return *feed_; }
  [[nodiscard]] const std::string& ownPage() const { return ownPage_; }
  // How many events became a line of this board since it was made.
  [[nodiscard]] size_t linesWritten() const { return linesWritten_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                  platform::ui::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void userLoginSuccessDelegate() override;
  std::string className() const override { return "QVLiveChatWebViewController"; }

 private:
  LiveChatWebBoard(RoomContextPtr context, bool isPublicBoard, ChatBoardSources sources);
  void act(const ChatBoardLinkDecision& decision);
  void showUserPop(const ChatBoardLinkDecision& decision);
  std::string evaluate(const std::string& script);

  const RoomContextPtr context_;
  const bool isPublicPage_;
  ChatBoardSources sources_;
  std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate_;
  std::shared_ptr<ChatBoardFeed> feed_;
  std::weak_ptr<QVLivePopView> popView_;
  std::string ownPage_;
  int micCount_ = 0;
  size_t linesWritten_ = 0;
  platform::ObserverToken micObservation_;
};
