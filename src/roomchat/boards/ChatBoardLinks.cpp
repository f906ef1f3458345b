/*
 * Works out, from the address alone and a few facts about the session, what a navigation means and
 * whether it may load. The address is first split at colons to catch touch messages, which end the
 * matter there. Otherwise the part after "#" is tried as an in-app link, whose fields are read
 * only once they are known to be present. The effect and the permission to load are separate
 * results, so a link can have an effect and still load. No state is kept between calls.
 */
#include "roomchat/boards/ChatBoardLinks.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "foundation/CustomUrlItem.h"
#include "foundation/CustomUrlManager.h"

namespace {

using Effect = ChatBoardLinkEffect;

std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The text of the link: what follows the first "#" when something does.
std::string linkText(const std::string& url) {
  const auto hash = url.find('#');
  // A "#" with nothing after it does not count, so "page#" comes back whole.
  if (hash != std::string::npos && hash + 1 < url.size()) return url.substr(hash + 1);
  return url;
}

std::vector<std::string> splitAtColons(const std::string& text) {
  // Empty parts are kept: "a::b" gives "a", "" and "b". Even an empty text gives one part, so
  // parts[0] can be read.
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Called before values.at(), which throws on a missing key.
bool has(const std::map<std::string, std::string>& values, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (values.find(key) == values.end()) return false;
  }
  return true;
}

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// The effect of an in-app link and the answer the link itself gives (before the page rule).
struct LinkAnswer {
  ChatBoardLinkDecision decision;
  // Stays true for a link that is unknown or lacks a field, which leaves the load to the page rule
  // alone.
  bool answer = true;
};

LinkAnswer inAppLink(const std::string& text, const ChatBoardLinkContext& c) {
  LinkAnswer out;
  auto& d = out.decision;
  const auto item = CustomUrlManager::seperateUrlWithUrl(text);
  if (!item) return out;
  const auto& values = item->customUrlDict;
  if (CustomUrlManager::isValidAction(CustomUrlActionChatUserTap, item)) {
    if (!has(values, {CustomUrlKeyUserId, CustomUrlKeyUserName, CustomUrlKeyPointX, CustomUrlKeyPointY})) return out;
    d.effect = Effect::kUserPop;
    d.userId = values.at(CustomUrlKeyUserId);
    d.userName = values.at(CustomUrlKeyUserName);
    // Reads the leading whole number: "12.7" gives 12, and text without a number gives 0.
    d.x = std::strtoll(values.at(CustomUrlKeyPointX).c_str(), nullptr, 10);
    d.y = std::strtoll(values.at(CustomUrlKeyPointY).c_str(), nullptr, 10);
    out.answer = false;
  } else if (CustomUrlManager::isValidAction(CustomUrlActionOpenWebPage, item)) {
    if (!has(values, {CustomUrlKeyUrl, CustomUrlKeyOpenOutside})) return out;
    // Set before the address is checked, so a refused scheme is neither opened nor loaded.
    out.answer = false;
    d.url = values.at(CustomUrlKeyUrl);
    // A page opened from a chat line is a web page or nothing (no file, no other scheme).
    if (!isWebAddress(d.url)) return out;
    d.effect = values.at(CustomUrlKeyOpenOutside) == "1" ? Effect::kOpenInBrowser : Effect::kOpenInApp;
  } else if (CustomUrlManager::isValidAction(CustomUrlActionRecharge, item)) {
    if (!has(values, {CustomUrlKeyUserId, CustomUrlKeyRechargeKind, CustomUrlKeyOrderHmac})) return out;
    // Without a delegate nobody can show the prompt, so a logged-out user then gets kRecharge as
    // well.
    if (!c.loggedIn && c.hasDelegate) {
      d.effect = Effect::kLoginNeeded;
      out.answer = false;
    } else {
      d.effect = Effect::kRecharge;
    }
  } else if (CustomUrlManager::isValidAction(CustomUrlActionAccountPage, item)) {
    const auto target = values.find(CustomUrlKeyTarget);
    if (target == values.end()) return out;
    const std::string& v = target->second;
    // A target in the wrong login state, such as "1" when logged in, leaves kNone. The answer
    // stays true in this branch.
    if (v == "1" && !c.loggedIn) d.effect = Effect::kRegister;
    if (v == "2" && !c.loggedIn) d.effect = Effect::kLoginHub;
    if (v == "6" && c.loggedIn) d.effect = Effect::kGiftPanel;
    if (v == "3" && c.loggedIn) d.effect = Effect::kRecharge;
    if (v == "4") d.effect = c.loggedIn ? Effect::kSongRequest : Effect::kLoginNeeded;
  }
  return out;
}

}  // namespace

bool isOnOwnPage(const std::string& url, const std::string& ownPage) {
  // Without the empty test, "#x" would match an empty page, since both are "" once the fragment is
  // cut.
  return !ownPage.empty() && withoutFragment(url) == withoutFragment(ownPage);
}

ChatBoardLinkDecision decideChatBoardLink(const std::string& url, const ChatBoardLinkContext& context) {
  const auto parts = splitAtColons(url);
  if (parts.size() >= 2 && parts[0] == "myweb" && parts[1] == "touch") {
    ChatBoardLinkDecision touch;
    // "myweb:touch:start:5" gives kTouchStart, as later parts are ignored. An unknown third part
    // has no effect but is still not loaded.
    if (parts.size() >= 3) {
      if (parts[2] == "start") touch.effect = Effect::kTouchStart;
      if (parts[2] == "move") touch.effect = Effect::kTouchMove;
      if (parts[2] == "end") touch.effect = Effect::kTouchEnd;
    }
    return touch;  // never loaded
  }
  const std::string text = linkText(url);
  LinkAnswer link;
  if (text.rfind("kuvkuv", 0) == 0) link = inAppLink(text, context);
  // Both must agree: a tapped name on the own page has answer false and is refused, while a bare
  // "kuvkuv" link fails the page test.
  link.decision.allowLoad = link.answer && isOnOwnPage(url, context.ownPage);
  return link.decision;
}
