/*
 * Walks the main shell from the notices tab through search and browsing history to a room opened
 * by a push, calling the screens' own handlers as a user's presses would. The user terms are kept
 * apart: one function returns the stop that waits for them, another agrees to them. The other
 * stops are appended in an order that matters, since several use the screen or the data left by
 * the one before, such as the search words or the open notice details. Conditions look their
 * screen up again each time, either on top of the navigation stack or inside the main controller.
 */
#include "ShellPagesWalk.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/TokenManager.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellScreens.h"
#include "shell/history/BrowsingHistoryViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/messages/MessageDetailViewController.h"
#include "shell/messages/MessageViewController.h"
#include "shell/search/SearchViewController.h"
#include "shell/start/AppDelegate.h"
#include "shell/terms/UserTermsViewController.h"

namespace {

constexpr int kHomeTabButton = 101;
constexpr int kNoticesTabButton = 102;
constexpr int64_t kPushSendTimeOutMs = 5000;

std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

template <class T>
std::shared_ptr<T> topAs(const WalkContext& c) {
  return std::dynamic_pointer_cast<T>(top(c));
}

void pressTab(WalkContext& c, int buttonTag) {
  const auto main = c.app->mainViewController();
  if (!main || !main->isViewLoaded()) return;
  if (auto button = std::dynamic_pointer_cast<platform::ui::Button>(main->view()->viewWithTag(buttonTag))) {
    // The menu handler is called directly with the found button as its sender. A missing tag, or a
    // view that is not a button, leaves the tab as it is.
    main->onMenuButtonPressed(*button);
  }
}

// The notices controller belongs to the main controller and is found even while another screen
// covers it, which is why the conditions also ask homeOnTop.
std::shared_ptr<MessageViewController> notices(const WalkContext& c) {
  const auto main = c.app->mainViewController();
  return main ? std::dynamic_pointer_cast<MessageViewController>(main->messageViewController()) : nullptr;
}

void push(WalkContext& c, const std::shared_ptr<BaseUIViewController>& screen) {
  if (screen) c.app->qvNavigationController()->customPushViewController(screen, true);
}

void popAll(WalkContext& c) { c.app->qvNavigationController()->popToRootViewControllerAnimated(false); }

// What the service side of the push channel does: a room notice for this client, as the user
// opened it from its banner.
void sendRoomPush(const std::string& roomId) {
  // The JSON library reads a brace list as an object when each element is a pair that starts with
  // a string, so this becomes an "aps" object holding "alert" and a nested "kuvkuv" object. An
  // element of another shape would turn its level into an array.
  const nlohmann::ordered_json payload = {
      {"aps",
       {{"alert", "你关注的主播上麦啦"},
        {"kuvkuv", {{"actionId", "2"}, {"params", roomId}, {"act_id", ""}, {"pushId", "walk-1"}}}}}};
  CustomFormRequest send(NetConfiguration::defaultBaseUrl() + "/push/send", 0, kPushSendTimeOutMs);
  // The device token names this client as the receiver. The payload travels as JSON text inside
  // one form field, next to the other fields.
  send.addPostDict(StringDict{
      {"token", TokenManager::shareTokenManager().deviceToken()}, {"payload", payload.dump()}, {"opened", "1"}});
  send.startSynchronous();
  // A refusal is only printed. The stop then shows it by not reaching its room.
  if (send.responseStatusCode() != 200) std::printf("kuvkuv: the push channel refused the room push\n");
}

// The drawer controller is the root of the navigation stack, so having it on top means that no
// screen is pushed over the tabs. It doesn't tell which tab is selected.
bool homeOnTop(const WalkContext& c) {
  return top(c) == std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
}

// The terms are presented by the window's root controller, not pushed, so they can't be found
// through top().
std::shared_ptr<UserTermsViewController> termsPage(const WalkContext& c) {
  const auto root = c.app && c.app->window() ? c.app->window()->rootViewController() : nullptr;
  return root ? std::dynamic_pointer_cast<UserTermsViewController>(root->presentedViewController()) : nullptr;
}

}  // namespace

// The stop only waits until the terms have loaded and leaves them open; agreeToTerms is the step
// that closes the matter.
WalkStop termsStop() {
  return {"terms", "the user terms over everything until the user agrees",
          // The splash has been looked at: the init answer may come (and with it the terms).
          [](WalkContext& c) {
            // The callback may be unset, and calling an empty std::function would throw.
            if (c.releaseInitAnswer) c.releaseInitAnswer();
          },
          [](WalkContext& c) {
            // Agreed in an earlier run of this sandbox: the terms never come again.
            if (UserTermsViewController::agreed()) return !c.app->showsSplash();
            const auto terms = termsPage(c);
            return terms && terms->contentView() && !terms->contentView()->isLoading();
          }};
}

void agreeToTerms(WalkContext& c) {
  // When the terms are not presented, as after an agreement in an earlier run, this does nothing.
  if (const auto terms = termsPage(c)) {
    // The handler wants a pressed button as its sender, so one is made just for this call.
    const auto pressed = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    terms->onAgree(*pressed);
  }
}

void addShellPageStops(std::vector<WalkStop>& stops) {
  stops.push_back({"notices", "the notices tab: microphone and system notices with their unread marks",
                   [](WalkContext& c) { pressTab(c, kNoticesTabButton); },
                   [](WalkContext& c) {
                     const auto screen = notices(c);
                     // At least two categories are required because the following stops use the
                     // one at index 1: the next selects its row and the one after reads its unread
                     // count.
                     return homeOnTop(c) && screen && screen->categories().size() >= 2 && !screen->HUD();
                   }});
  stops.push_back({"notice-details", "the system notices, newest first, on their time line",
                   [](WalkContext& c) {
                     const auto screen = notices(c);
                     if (!screen || !screen->smartRefreshTableView()) return;
                     // The system category: open to guests.
                     screen->didSelectRowAtIndexPath(*screen->smartRefreshTableView(), platform::ui::IndexPath{0, 1});
                   },
                   [](WalkContext& c) {
                     const auto details = topAs<MessageDetailViewController>(c);
                     return details && !details->notices().empty() && !details->HUD();
                   },
                   std::chrono::seconds(15), 2.0});
  stops.push_back({"notices-read", "the notices tab again: the system notices' mark is gone",
                   [](WalkContext& c) {
                     // The details are popped first, so that the notices tab is uncovered again
                     // for homeOnTop.
                     if (const auto details = topAs<MessageDetailViewController>(c)) details->customPopViewController();
                     // The tab still holds the counts it loaded before the notices were opened, so
                     // it is told to ask the server again.
                     if (const auto screen = notices(c)) screen->sendNetRequestToServer();
                   },
                   [](WalkContext& c) {
                     // The size is checked before index 1 is read. The count is text, so it is
                     // compared with "0" and not with a number.
                     const auto screen = notices(c);
                     return homeOnTop(c) && screen && screen->categories().size() >= 2 &&
                            screen->categories()[1].messageNum == "0";
                   }});
  // The selected menu is checked as well, because homeOnTop also holds while the notices tab is
  // selected.
  stops.push_back({"home-again", "the home tab after the notices", [](WalkContext& c) { pressTab(c, kHomeTabButton); },
                   [](WalkContext& c) { return homeOnTop(c) && c.app->mainViewController()->currentMenu() == 0; }});
  stops.push_back({"search", "rooms found by a keyword, the keyword coloured",
                   [](WalkContext& c) {
                     push(c, ShellScreens::shared().search());
                     // The search screen is looked up on top straight after the push, in the same
                     // call, to type into it.
                     const auto search = topAs<SearchViewController>(c);
                     if (!search || !search->searchTextField()) return;
                     // Two earlier searches, then this one.
                     for (const char* word : {"音乐", "1003"}) search->searchHistoryViewController()->searchWord(word);
                     // The text has to be in the field before the return key is played, since that
                     // handler is what starts the search for it.
                     search->searchTextField()->setText("夜");
                     search->textFieldShouldReturn(*search->searchTextField());
                   },
                   [](WalkContext& c) {
                     const auto search = topAs<SearchViewController>(c);
                     return search && !search->rooms().empty() && !search->HUD();
                   },
                   std::chrono::seconds(15), 2.0});
  stops.push_back({"search-history", "the search words, newest first, once the field is emptied",
                   [](WalkContext& c) {
                     const auto search = topAs<SearchViewController>(c);
                     if (!search || !search->searchTextField()) return;
                     search->searchTextField()->setText("");
                     // The field was emptied from code, so the change handler is called by hand to
                     // let the screen move from the results back to the history.
                     search->searchTextDidChanged();
                   },
                   [](WalkContext& c) {
                     const auto search = topAs<SearchViewController>(c);
                     // Three is the count of words searched by the previous stop: "音乐", "1003" and
                     // "夜". More are accepted, so words kept from before don't hold the stop back.
                     return search && !search->resultsShown() &&
                            search->searchHistoryViewController()->localHistoryArray().size() >= 3;
                   }});
  stops.push_back({"browsing-history", "the rooms visited, newest first",
                   [](WalkContext& c) {
                     // Takes the search screen off the stack, so the history opens directly over
                     // the root.
                     popAll(c);
                     push(c, ShellScreens::shared().browsingHistory());
                   },
                   [](WalkContext& c) {
                     const auto history = topAs<BrowsingHistoryViewController>(c);
                     return history && history->listLoaded();
                   },
                   std::chrono::seconds(15), 2.0});
  stops.push_back({"room-push", "the room a push the user opened leads to",
                   [](WalkContext& c) {
                     // Starting from the root makes sure that a room found on top afterwards was
                     // opened by the push.
                     popAll(c);
                     sendRoomPush(c.roomId);
                   },
                   [](WalkContext& c) {
                     const auto room = topAs<QVLiveRoomViewController>(c);
                     // The same id goes into the push and is compared here, so another room on top
                     // does not count. The room must also be playing, not merely open.
                     return room && room->roomItem() && room->roomItem()->roomId == c.roomId &&
                            QVLiveManager::manager()->currentViewIsPlaying();
                   },
                   std::chrono::seconds(25), 2.0});
  stops.push_back({"home-after-push", "home after the pushed room",
                   [](WalkContext& c) {
                     // The room is left through its own shutdown button and not by a plain pop, so
                     // that its own closing steps run.
                     if (const auto room = topAs<QVLiveRoomViewController>(c)) room->onClickedShutdownButton();
                   },
                   homeOnTop});
}
