/*
 * Runs the chat page in a web view and carries traffic both ways. Room events are built into
 * scripts, offered to the history and handed to the feed, which calls back to run them in the
 * page. Navigations from the page are first decided as plain data, then acted on, then loaded or
 * refused. The page address kept at load time is what later navigations are measured against, and
 * the player count kept from a notification shapes the scripts. The feed is attached only after
 * construction, so a board has to come from the factory function.
 */
#include "roomchat/boards/LiveChatWebBoard.h"

#include <cmath>
#include <cstdlib>

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "roomchat/boards/ChatBoardFeed.h"
#include "roomchat/boards/ChatBoardScript.h"
#include "roomchat/boards/QVLivePopView.h"
#include "roomchat/bundle/LocalChatWebManager.h"
#include "roomkit/RoomActions.h"
#include "roomkit/UserPopView.h"

namespace ui = platform::ui;

std::shared_ptr<LiveChatWebBoard> LiveChatWebBoard::make(RoomContextPtr context, bool isPublicBoard,
                                                         ChatBoardSources sources) {
  auto board =
      std::shared_ptr<LiveChatWebBoard>(new LiveChatWebBoard(std::move(context), isPublicBoard, std::move(sources)));
  // The feed's callbacks need a pointer to the finished board, which the constructor cannot give.
  // A weak one is used because a strong one, held by the board's own feed, would keep the board
  // alive for good.
  const std::weak_ptr<LiveChatWebBoard> weak = board;
  board->feed_ = ChatBoardFeed::make(
      board->sources_.history ? board->sources_.history(isPublicBoard) : std::vector<std::string>{},
      [weak](const std::string& script) {
        auto self = weak.lock();
        return self ? self->evaluate(script) : std::string();
      },
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The caller's own handler comes first. The packaged page is the fallback only when no
        // page address was supplied, since a supplied address does not come from the local
        // manager. The reload follows in either case.
        if (self->sources_.pageNotReady) {
          self->sources_.pageNotReady();
        } else if (!self->sources_.pageAddress) {
          LocalChatWebManager::sharedManager().fallBackToPackagedPage();
        }
        self->webView()->reload();
      });
  board->micObservation_ = platform::NotificationCenter::defaultCenter().observe(
      kIsSingleMicRoom, nullptr, platform::bindWeak(board, [](LiveChatWebBoard& self, const platform::Notification& n) {
        // The count travels as text in the notification's object; any other type leaves the last
        // count in place.
        if (const auto* count = std::any_cast<std::string>(&n.object)) {
          self.micCount_ = std::atoi(count->c_str());
        }
      }));
  return board;
}

LiveChatWebBoard::LiveChatWebBoard(RoomContextPtr context, bool isPublicBoard, ChatBoardSources sources)
    : QVLiveChatWebViewController(kLayoutName),
      context_(std::move(context)),
      isPublicPage_(isPublicBoard),
      sources_(std::move(sources)) {}

LiveChatWebBoard::~LiveChatWebBoard() = default;

void LiveChatWebBoard::viewDidLoad() {
  QVLiveChatWebViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  view()->setAutoresizingMask(ui::AutoresizingFlexibleAll);
  webView()->setOpaque(false);
  webView()->setDataDetectorTypes(ui::DataDetectorTypeNone);
  webView()->setBackgroundColor(ui::Color::clear());
  // Kept before the load starts, so that shouldStartLoadWithRequest has an address to compare
  // with. While it is empty, no navigation is allowed.
  ownPage_ = sources_.pageAddress ? sources_.pageAddress() : LocalChatWebManager::sharedManager().getChatWebUrl();
  loadRequest(ownPage_);
}

void LiveChatWebBoard::viewWillAppear(bool animated) {
  QVLiveChatWebViewController::viewWillAppear(animated);
  webView()->setFrame(view()->bounds());
  // Adds the web view only when it has another parent or none, so appearing again does not add it
  // twice.
  if (webView()->superview() != view()) view()->addSubview(webView());
}

std::string LiveChatWebBoard::evaluate(const std::string& script) {
  return webView()->stringByEvaluatingJavaScriptFromString(script);
}

bool LiveChatWebBoard::loadJsData(const ChatBoardLine& line) {
  // Read anew for each event, so a login or logout counts from the next line on. Without a user
  // the id is empty and no line is marked as his own.
  const auto user = UserManager::shareUserManager().userItem();
  const auto built = buildChatBoardScript(line, {user ? user->userID : std::string(), micCount_});
  if (!built.dropped.empty()) platform::Log::warn("chat board: event dropped: %s", built.dropped.c_str());
  // Comes before the empty test because a notice can carry a tip and no script.
  if (built.tip) {
    if (auto delegate = delegate_.lock()) delegate->webChatPageWithTipsMessage(*built.tip);
  }
  if (built.text.empty()) return false;
  ++linesWritten_;
  // Saved before the feed sees it, so the history has the line whatever show() returns. It stores
  // the finished script, with the marks for the current user already in it.
  if (built.storeInHistory && sources_.saveHistory) sources_.saveHistory(built.text, isPublicPage_);
  return feed_->show(built.text, built.isMySelf);
}

void LiveChatWebBoard::clearChat() { evaluate(kChatBoardClearScript); }

void LiveChatWebBoard::setViewInteractionEnable(bool enabled) { view()->setUserInteractionEnabled(enabled); }

void LiveChatWebBoard::webViewDidFinishLoad(ui::WebView& webView) {
  QVLiveChatWebViewController::webViewDidFinishLoad(webView);
  feed_->pageDidFinishLoad();
}

bool LiveChatWebBoard::shouldStartLoadWithRequest(ui::WebView& webView, const ui::URLRequest& request,
                                                  ui::WebViewNavigationType type) {
  ChatBoardLinkContext context;
  context.ownPage = ownPage_;
  context.loggedIn = UserManager::shareUserManager().isLogin();
  context.hasDelegate = delegate_.lock() != nullptr;
  const auto decision = decideChatBoardLink(request.url, context);
  // Runs before the load is judged, because a refused navigation is the usual way for the page to
  // send a message. Some links, such as the login hub opened from a fragment of the own page, both
  // act and load.
  act(decision);
  if (!decision.allowLoad) return false;
  // The base class may still refuse what the decision allowed.
  return QVLiveChatWebViewController::shouldStartLoadWithRequest(webView, request, type);
}

void LiveChatWebBoard::act(const ChatBoardLinkDecision& decision) {
  using Effect = ChatBoardLinkEffect;
  // Locked once for the whole switch, so the delegate cannot go away between the test and the
  // call.
  const auto delegate = delegate_.lock();
  const auto open = [this](const RoomRoute& route) {
    if (context_ && context_->actions) context_->actions->open(route);
  };
  switch (decision.effect) {
    case Effect::kNone:
    case Effect::kTouchMove:
      break;
    case Effect::kTouchStart:
      feed_->touchStarted();
      break;
    case Effect::kTouchEnd:
      feed_->touchEnded();
      break;
    case Effect::kUserPop:
      showUserPop(decision);
      break;
    case Effect::kOpenInBrowser:
      ui::Application::shared().openURL(decision.url);
      break;
    case Effect::kOpenInApp:
      open(WebPageRoute{decision.url});
      break;
    case Effect::kLoginNeeded:
      if (delegate) delegate->webChatPageLoginNeeded();
      break;
    case Effect::kRecharge:
      if (delegate) delegate->enterRechargePage();
      break;
    case Effect::kRegister:
      open(RegisterRoute{1});
      break;
    case Effect::kLoginHub: {
      LoginRoute route;
      route.pushType = RemindLoginViewController::PushType::kScreen;
      // shared_from_this() gives the base type, hence the cast. It needs a board owned by a
      // shared_ptr, as make() provides.
      route.delegate = std::static_pointer_cast<LiveChatWebBoard>(shared_from_this());
      open(route);
      break;
    }
    case Effect::kGiftPanel:
      if (delegate) delegate->webChatPageClickToShowGiftBroad();
      break;
    case Effect::kSongRequest:
      if (delegate) delegate->webChatPageRequestSongBtnClicked();
      break;
  }
}

void LiveChatWebBoard::removePopView() {
  if (auto pop = popView_.lock()) {
    // The dismiss button is taken off its parent separately, before the pop itself.
    if (auto button = pop->dismissButton()) button->removeFromSuperview();
    pop->removeFromSuperview();
  }
  popView_.reset();
}

// The pop at the tapped point: the page's point is in the board, the board lies in the chat
// area; the pop stands above the point and inside the main view's right edge.
void LiveChatWebBoard::showUserPop(const ChatBoardLinkDecision& decision) {
  const auto delegate = delegate_.lock();
  const auto main = delegate ? delegate->viewMainBackground() : nullptr;
  const auto chat = delegate ? delegate->viewChatBackground() : nullptr;
  // Checked before the old pop is removed, so a tap that cannot be placed leaves the present one
  // standing.
  if (!main || !chat) return;
  auto user = std::make_shared<UserItem>();
  user->userID = decision.userId;
  user->userName = decision.userName;
  // Keeps at most one pop on screen.
  removePopView();
  const auto x = static_cast<double>(decision.x);
  const auto y = static_cast<double>(decision.y);
  auto pop = QVLivePopView::initWithLeftPoint(x, std::floor(y + chat->frame().y()), user);
  if (!pop) return;
  pop->setDelegate(std::dynamic_pointer_cast<QVLivePopViewDelegate>(delegate));
  const auto size = pop->frame().size;
  const double mainWidth = main->frame().width();
  // With a main width of 375 and a pop 120 wide, x = 300 would end at 420, so left becomes 255; x
  // = 100 stays.
  const double left = x + size.width >= mainWidth ? mainWidth - size.width : x;
  const auto holder = view()->superview();
  // The offsets of the chat area and of the board's parent bring y into the main view, and the
  // height lifts the pop above the point: 40 + 200 + 10 - 90 = 160.
  const double top = y + chat->frame().y() + (holder ? holder->frame().y() : 0) - size.height;
  pop->setFrame(ui::Rect{left, top, size.width, size.height});
  main->addSubview(pop);
  pop->popViewAppearAnimation();
  // A weak pointer: the view tree keeps the pop, and once it is gone removePopView finds nothing
  // to remove.
  popView_ = pop;
}

// Only shows the alert. Login state is asked for again at each event and navigation, so no copy
// here has to be updated.
void LiveChatWebBoard::userLoginSuccessDelegate() { showAutoDismissTextAlert(std::string("登录成功")); }
