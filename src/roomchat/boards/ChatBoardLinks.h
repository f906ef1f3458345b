#pragma once

#include <cstdint>
#include <string>

// What a chat board does with a navigation its page starts: a touch message, an in-app link
// (a tapped name, a web page, a recharge or login prompt, a shortcut) or a load. The page writes
// its links either as they are ("kuvkuv://kuvkuv::3::…") or as fragments of its own address
// ("…/message.html?…#kuvkuv://kuvkuv::3::…").
//
// The board lets a navigation load only when the link's own answer allows it AND it stays on
// the board's page (its own address, a fragment of it, or the tester's address in a debug
// build): the page has no business leaving for another address, and an in-app link is acted on
// by the app, not loaded. Pages opened from a link are http or https only.
enum class ChatBoardLinkEffect {
  kNone,
  kTouchStart,
  kTouchMove,
  kTouchEnd,
  kUserPop,        // action 3: the user pop at (x, y) for userId / userName
  kOpenInBrowser,  // action 2, mode "1": the system browser opens `url`
  kOpenInApp,      // action 2, other modes: the in-app web page on `url`
  kLoginNeeded,    // the room's login prompt
  kRecharge,       // the recharge entry of the room
  kRegister,       // the registration page (from the board, location 1)
  kLoginHub,       // the login hub (push type 2), the board hearing the login
  kGiftPanel,
  kSongRequest,
};

struct ChatBoardLinkDecision {
  ChatBoardLinkEffect effect = ChatBoardLinkEffect::kNone;
  // Whether the web view may load the request.
  bool allowLoad = false;
  std::string userId;
  std::string userName;
  int64_t x = 0;
  int64_t y = 0;
  std::string url;
};

struct ChatBoardLinkContext {
  // The address the board loaded (its own page).
  std::string ownPage;
  bool loggedIn = false;
  // A delegate hears the login prompt (the room screen).
  bool hasDelegate = true;
};

[[nodiscard]] ChatBoardLinkDecision decideChatBoardLink(const std::string& url, const ChatBoardLinkContext& context);

// True when `url` is `ownPage` or a fragment of it.
[[nodiscard]] bool isOnOwnPage(const std::string& url, const std::string& ownPage);
