/*
 * Turns one room event into the text of a single script call, or into an empty result when there
 * is nothing to show. The entry point at the end picks a builder by the event's payload type and
 * its notice kind together. Each builder reads its fields with the tolerant dictionary readers,
 * swaps in the marks that stand for the current user, and joins the pieces with Script. Texts go
 * through escaping, while ids placed without apostrophes must first pass a digits test. The only
 * lasting state is a blank user and a compiled pattern, neither of which changes, so the same
 * input gives the same script.
 */
#include "roomchat/boards/ChatBoardScript.h"

#include <any>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>

#include "dataservice/UserItem.h"
#include "roomchat/boards/ChatScriptText.h"
#include "roomkit/PresentGoodsKeys.h"
#include "signalling/CasSessionNotifications.h"

namespace {

using chat_script::binary;
using chat_script::escaped;

// The name the page shows for the user himself.
constexpr char kYou[] = "您";
// Car marks from 13000 to 18000 are shown.
constexpr uint32_t kFirstCarId = 13000;
constexpr uint32_t kCarIdRange = 5000;

// A value of the room's event dictionaries, whatever number or text type the poster used.
std::string textOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return {};
  const std::any& v = it->second;
  // any_cast on a pointer matches only the exact stored type and gives null otherwise. That is why
  // int, long and long long are tried one by one, even where two of them have the same size.
  if (const auto* s = std::any_cast<std::string>(&v)) return *s;
  // A null pointer is turned into empty text here, because building a std::string from null is
  // undefined.
  if (const auto* c = std::any_cast<const char*>(&v)) return *c != nullptr ? std::string(*c) : std::string();
  if (const auto* i = std::any_cast<int>(&v)) return std::to_string(*i);
  if (const auto* l = std::any_cast<long>(&v)) return std::to_string(*l);
  if (const auto* ll = std::any_cast<long long>(&v)) return std::to_string(*ll);
  if (const auto* u = std::any_cast<unsigned>(&v)) return std::to_string(*u);
  if (const auto* ul = std::any_cast<unsigned long>(&v)) return std::to_string(*ul);
  if (const auto* ull = std::any_cast<unsigned long long>(&v)) return std::to_string(*ull);
  return {};
}

// The number under `key`; 0 when it is missing or no number.
int64_t numberOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return 0;
  const std::any& v = it->second;
  if (const auto* i = std::any_cast<int>(&v)) return *i;
  if (const auto* l = std::any_cast<long>(&v)) return *l;
  if (const auto* ll = std::any_cast<long long>(&v)) return *ll;
  if (const auto* u = std::any_cast<unsigned>(&v)) return *u;
  if (const auto* ul = std::any_cast<unsigned long>(&v)) return static_cast<int64_t>(*ul);
  if (const auto* ull = std::any_cast<unsigned long long>(&v)) return static_cast<int64_t>(*ull);
  // Text is read up to the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
  if (const auto* s = std::any_cast<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

// An unsigned word with its top bit set turns negative in numberOf; this cast back restores the
// same 64 bits.
uint64_t wordOf(const platform::UserInfo& info, const char* key) { return static_cast<uint64_t>(numberOf(info, key)); }

std::shared_ptr<const UserItem> userOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return nullptr;
  // A pointer to a mutable user and one to a const user are different types to std::any, so both
  // are tried. The result shares ownership with the dictionary entry.
  if (const auto* u = std::any_cast<std::shared_ptr<UserItem>>(&it->second)) return *u;
  if (const auto* u = std::any_cast<std::shared_ptr<const UserItem>>(&it->second)) return *u;
  return nullptr;
}

const platform::UserInfo* dictOf(const platform::UserInfo& info, const char* key) {
  const auto it = info.find(key);
  if (it == info.end()) return nullptr;
  // Points into `info` rather than at a copy, so it must not be used after that dictionary is
  // changed or gone. Null also when the entry holds another type.
  return std::any_cast<platform::UserInfo>(&it->second);
}

// Lets builders read fields without null checks. The reference does not keep the user alive:
// somebody else must hold the pointer while it is in use, unless it is the static blank user.
const UserItem& orEmpty(const std::shared_ptr<const UserItem>& user) {
  static const UserItem kNobody;
  return user ? *user : kNobody;
}

// Without the empty test, an event with no user id would count as the user's own whenever the
// context has no id either.
bool isUser(const std::string& id, const ChatBoardScriptContext& c) { return !c.userId.empty() && id == c.userId; }

// A script built piece by piece: quoted texts escaped, numbers as they are.
class Script {
 public:
  explicit Script(const char* head) : text_(head) {}
  // Adds text unescaped. The callers pass literals, numbers, base 2 words and ids that passed
  // isDigits; a name or a message belongs in quoted().
  Script& raw(const std::string& s) {
    text_ += s;
    return *this;
  }
  Script& quoted(const std::string& s) {
    text_ += '\'';
    text_ += escaped(s);
    text_ += '\'';
    return *this;
  }
  Script& number(int64_t n) { return raw(std::to_string(n)); }
  Script& word(uint64_t n) { return raw(std::to_string(n)); }
  // Moves the text out, so it has to be the last call on a Script.
  std::string done() { return std::move(text_); }

 private:
  std::string text_;
};

// The equipment words as the scripts carry them: decimal (nobility) and base 2 (dyid).
std::string equipFields(uint64_t src, uint64_t dst) {
  // For example, 5 and 0 give srcnobility:5,dstnobility:0,srcdyid:'101',dstdyid:''. The base 2
  // form stands between apostrophes because it can be empty.
  return "srcnobility:" + std::to_string(src) + ",dstnobility:" + std::to_string(dst) + ",srcdyid:'" + binary(src) +
         "',dstdyid:'" + binary(dst) + "'";
}

// A missing item shows nothing, but a missing sender or receiver only leaves that side with the
// blank user's values.
ChatBoardScript chatLine(const std::shared_ptr<const SendMessageItem>& item, const ChatBoardScriptContext& c) {
  ChatBoardScript out;
  if (!item) return out;
  const UserItem& src = orEmpty(item->srcUserItem);
  const UserItem& dst = orEmpty(item->dstUserItem);
  std::string srcId = src.userID;
  std::string dstName = dst.userName;
  std::string dstId = dst.userID;
  // A sender id of "0" counts as the user's own line even when the context has no user id. The
  // sender's name is kept as it is, unlike in flowers() and gift().
  if (isUser(srcId, c) || srcId == "0") {
    srcId = "0";
    out.isMySelf = true;
  }
  // The receiving side is marked "1", not "0", so the two ids still differ when the user writes to
  // himself.
  if (isUser(dstId, c)) {
    dstName = kYou;
    dstId = "1";
  }
  // Ids are quoted in this call, so they need no digits test. If user 7 writes "it's" to user 9,
  // the ids go out as '7' and '9' and the message as 'it\'s'; if 7 is the current user, the first
  // id becomes '0'.
  out.text = Script("javascript:showMessage(")
                 .quoted(src.userName)
                 .raw(",")
                 .quoted(srcId)
                 .raw(",")
                 .quoted(dstName)
                 .raw(",")
                 .quoted(dstId)
                 .raw(",")
                 .quoted(item->message)
                 .raw(",")
                 .quoted(std::to_string(dst.oemid))
                 .raw(",{is_private:")
                 .number(item->isPrivate ? 1 : 0)
                 .raw("," + equipFields(src.userEquipState, dst.userEquipState) + "})")
                 .done();
  return out;
}

// The car mark's number, when `originalCardId` holds one: "[UID:<digits>][<two>:<digits>]".
std::optional<uint32_t> carIdOf(const std::string& originalCardId) {
  // Static, so the pattern is compiled once. The search accepts the mark anywhere in the text:
  // "[UID:42][ab:13005]" gives 13005.
  static const std::regex kCarMark(R"(\[UID:\d+\]\[\w{2}:(\d+)\])");
  std::smatch match;
  if (!std::regex_search(originalCardId, match, kCarMark)) return std::nullopt;
  const std::string digits = match[1].str();
  // More than ten digits cannot lie in the range.
  if (digits.size() > 10) return std::nullopt;
  // Cannot throw: the pattern guarantees at least one digit, and ten digits fit in 64 bits.
  const uint64_t value = std::stoull(digits);
  // Ten digits can still exceed 32 bits. Without this test 4294980296 would be cut down to 13000
  // by the cast and pass as a car in range.
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

ChatBoardScript entry(const platform::UserInfo& info, const ChatBoardScriptContext& c) {
  ChatBoardScript out;
  // Set ahead of the early returns, so each result of this function carries it.
  out.storeInHistory = false;
  const auto user = userOf(info, kUserEnterOrLeaveIDNotificationUserItemKey);
  if (!user) return out;
  const int64_t kind = numberOf(info, kUserEnterOrLeaveIDNotificationTypeKey);
  // The user is marked by this flag alone; the real name stays in the script.
  const int self = isUser(user->userID, c) ? 1 : 0;
  if (kind == 3) {
    const auto car = carIdOf(user->originalCardId);
    // One unsigned comparison checks both ends. 12999 - 13000 wraps round to 4294967295 and is
    // refused, while 18000 gives 5000 and is still accepted.
    if (!car || *car - kFirstCarId > kCarIdRange) return out;
    // The car's number as a number: a mark written with leading zeros must not read as octal.
    out.text = Script("javascript:roomMessage(")
                   .quoted(user->userName)
                   .raw(", 3, {nobility:")
                   .word(user->userEquipState)
                   .raw(",self:")
                   .number(self)
                   .raw(",carid:")
                   .number(*car)
                   .raw(",srcdyid:'" + binary(user->userEquipState) + "'})")
                   .done();
    return out;
  }
  // A count of 1 wins over the event's own kind. Otherwise kind 1 stays 1 and the rest, a missing
  // kind included, becomes 2. Kind 3 has already returned above, so car marks are not touched by
  // the count.
  const int64_t shown = c.micCount == 1 ? 4 : (kind == 1 ? 1 : 2);
  out.text = Script("javascript:roomMessage(")
                 .quoted(user->userName)
                 .raw(", ")
                 .number(shown)
                 .raw(", {nobility:")
                 .word(user->userEquipState)
                 .raw(",self:")
                 .number(self)
                 .raw(",srcdyid:'" + binary(user->userEquipState) + "'})")
                 .done();
  return out;
}

ChatBoardScript flowers(const std::shared_ptr<const PresentFlowerItem>& item, const ChatBoardScriptContext& c) {
  ChatBoardScript out;
  if (!item) return out;
  const UserItem& src = orEmpty(item->srcUserItem);
  const UserItem& dst = orEmpty(item->dstUserItem);
  std::string srcName = src.userName;
  std::string srcId = src.userID;
  std::string dstName = dst.userName;
  // Here both the name and the id of the sender are replaced, and an id of "0" from the event is
  // not taken as the user's own.
  if (isUser(srcId, c)) {
    srcName = kYou;
    srcId = "0";
    out.isMySelf = true;
  }
  // Only the name changes; the receiver's real id still goes out, where chatLine() and gift()
  // would send "1".
  if (isUser(dst.userID, c)) dstName = kYou;
  out.text = Script("javascript:showFlowers(")
                 .quoted(srcName)
                 .raw(",")
                 .quoted(srcId)
                 .raw(",")
                 .quoted(dstName)
                 .raw(",")
                 .quoted(dst.userID)
                 .raw(",")
                 .quoted(std::to_string(item->flowerNumber))
                 .raw(",")
                 .quoted(std::to_string(src.oemid))
                 .raw(",{" + equipFields(src.userEquipState, dst.userEquipState) + "})")
                 .done();
  return out;
}

// Takes everything from the dictionary and has no early return: a missing key becomes an empty
// text or a zero word, and the call is still made.
ChatBoardScript gift(const platform::UserInfo& info, const ChatBoardScriptContext& c) {
  ChatBoardScript out;
  std::string srcName = textOf(info, PRESENT_INROOM_SRCUSER_NAME_KEY);
  // Const because the sender's real id is sent even when the name is replaced by kYou.
  const std::string srcId = textOf(info, PRESENT_INROOM_SRCUSER_ID_KEY);
  std::string dstName = textOf(info, PRESENT_INROOM_DSTUSER_NAME_KEY);
  std::string dstId = textOf(info, PRESENT_INROOM_DSTUSER_ID_KEY);
  if (isUser(srcId, c)) {
    srcName = kYou;
    out.isMySelf = true;
  }
  if (isUser(dstId, c)) {
    dstName = kYou;
    dstId = "1";
  }
  Script script("javascript:showGift(");
  script.quoted(srcName).raw(",").quoted(srcId).raw(",").quoted(dstName).raw(",").quoted(dstId);
  // The order of these keys is the order of the arguments after the two users, so it must not be
  // rearranged.
  for (const char* key : {PRESENT_INROOM_GIFT_ID_KEY, PRESENT_INROOM_GIFT_NUMBER_KEY, PRESENT_INROOM_GIFT_NAME_KEY,
                          PRESENT_INROOM_DEVICE_KEY, PRESENT_INROOM_GIFT_UNIT_KEY}) {
    script.raw(",").quoted(textOf(info, key));
  }
  // The words come through wordOf, so a poster may have stored them as a number or as text. A
  // missing one gives nobility 0 and an empty dyid.
  const uint64_t srcWord = wordOf(info, PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY);
  const uint64_t dstWord = wordOf(info, PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY);
  out.text = script.raw(",{" + equipFields(srcWord, dstWord) + "})").done();
  return out;
}

// Manager notice 1: a temporary manager set or cancelled.
ChatBoardScript temporaryManager(const platform::UserInfo& info) {
  ChatBoardScript out;
  const platform::UserInfo* inner = dictOf(info, kNewSystemMsgIDNotificationDictKey);
  if (inner == nullptr) return out;
  // The pointer userOf returns is gone at the end of this line. The reference stays valid because
  // the entry in `inner` still owns the user.
  const UserItem& manager = orEmpty(userOf(*inner, kSystemMsg_TemporaryAdmin_ManagerUserItemKey));
  const UserItem& user = orEmpty(userOf(*inner, kSystemMsg_TemporaryAdmin_UserItemKey));
  const std::string currentId = textOf(*inner, kSystemMsg_TemporaryAdmin_CurrentId);
  // These ids stand unquoted in the script: digits only, or the event is dropped.
  for (const std::string* id : {&manager.userID, &user.userID, &currentId}) {
    // An empty id fails as well, so a notice without a current id is dropped with a reason instead
    // of leaving a gap in the script.
    if (!chat_script::isDigits(*id)) {
      out.dropped = "temporary manager notice with an id that is not digits";
      return out;
    }
  }
  // Names are percent-escaped before they are quoted. That leaves no backslash or apostrophe, so
  // quoted() adds only the outer apostrophes. A name that is not UTF-8 goes out as ''.
  out.text = Script("javascript:commonSystemMessage({srcusername:")
                 .quoted(chat_script::percentEscaped(manager.userName))
                 .raw(",srcuserid:" + manager.userID + ",dstusername:")
                 .quoted(chat_script::percentEscaped(user.userName))
                 .raw(",dstuserid:" + user.userID + ",currentid:" + currentId + ",subtype:")
                 .number(numberOf(*inner, kSystemMsg_TemporaryAdmin_ManagerORCancel))
                 .raw(",type:1," + equipFields(manager.userEquipState, user.userEquipState) + "})")
                 .done();
  return out;
}

// Manager notices 2 and 3: a broadcast in the room or on the whole site.
ChatBoardScript broadcast(const platform::UserInfo& info, int64_t managerType) {
  // Notice 2 is written as type 1 and notice 3 as type 2; systemNotice lets no other value reach
  // this function. A missing broadcaster gives the blank user's fields, not an empty script.
  ChatBoardScript out;
  const platform::UserInfo* inner = dictOf(info, kNewSystemMsgIDNotificationDictKey);
  if (inner == nullptr) return out;
  const UserItem& src = orEmpty(userOf(*inner, kSystemMsg_SrcUserItemKey));
  // The broadcaster's own word: the line is about them.
  out.text = Script("javascript:gbMessage(")
                 .quoted(src.userName)
                 .raw(", ")
                 .quoted(src.userID)
                 .raw(", ")
                 .quoted(textOf(*inner, kSystemMsg_MsgContentKey))
                 .raw(", {srcnobility:")
                 .word(src.userEquipState)
                 .raw(",is_private:0,type:")
                 .number(managerType == 2 ? 1 : 2)
                 .raw(",srcdyid:'" + binary(src.userEquipState) + "'})")
                 .done();
  return out;
}

ChatBoardScript systemNotice(const platform::UserInfo& info, const ChatBoardScriptContext& c) {
  ChatBoardScript out;
  // A missing key reads as 0, which is the path of the plain notices below. 1 to 3 go to their own
  // builders, and other values show nothing.
  const int64_t managerType = numberOf(info, kManagerSystemMsgIDNotificationTypeKey);
  if (managerType == 1) return temporaryManager(info);
  if (managerType == 2 || managerType == 3) return broadcast(info, managerType);
  if (managerType != 0) return out;
  const int64_t type = numberOf(info, kNewSystemMsgIDNotificationTypeKey);
  if (type == 13 || type == 8) {
    // The id stands unquoted in the script. An empty one fails too, so without a current user this
    // line is dropped.
    if (!chat_script::isDigits(c.userId)) {
      out.dropped = "welcome line for a user id that is not digits";
      return out;
    }
    // Type 13 is sent as 2 and type 8 as 1.
    out.text = std::string("javascript:funMessage({type:") + (type == 13 ? "2" : "1") + ",kuvkuv_id:" + c.userId + "})";
    return out;
  }
  const std::string text = textOf(info, kSystemMsgIDNotificationMsgKey);
  // The tip takes the raw text, since it does not pass through a script. It is set before the
  // empty test, so types 2 and 4 give a tip even when the text is empty and no script follows.
  if (type == 2 || type == 4) out.tip = text;
  if (!text.empty()) out.text = Script("javascript:sysMessage(").quoted(text).raw(")").done();
  return out;
}

}  // namespace

ChatBoardScript buildChatBoardScript(const ChatBoardLine& line, const ChatBoardScriptContext& context) {
  // The payload type is settled first, then the notice. A pair that does not fit, such as a gift
  // notice with a flower item, gives an empty script and no reason for the log.
  return std::visit(
      [&](const auto& data) -> ChatBoardScript {
        using T = std::decay_t<decltype(data)>;
        // Has to be `if constexpr`: the lambda is compiled once per payload type, and a plain `if`
        // would require each builder to accept all of them.
        if constexpr (std::is_same_v<T, platform::UserInfo>) {
          switch (line.notice) {
            case ChatBoardNotice::kSystem:
              return systemNotice(data, context);
            case ChatBoardNotice::kGift:
              return gift(data, context);
            case ChatBoardNotice::kEnter:
              return entry(data, context);
            default:
              return {};
          }
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const PresentFlowerItem>>) {
          return line.notice == ChatBoardNotice::kFlower ? flowers(data, context) : ChatBoardScript{};
        } else {
          // Takes whatever payload types are left, so a new one in the variant fails to compile
          // here unless it converts to what chatLine() accepts.
          return line.notice == ChatBoardNotice::kChatLine ? chatLine(data, context) : ChatBoardScript{};
        }
      },
      line.data);
}
