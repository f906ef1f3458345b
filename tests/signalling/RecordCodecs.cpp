/*
 * Translates packed record bodies into named text fields and packs them again, so that tests can
 * compare both the values and the bytes. Every supported record has one entry in a table: a name,
 * a function that unpacks, lists the fields and repacks, and one that only tells whether a body
 * unpacks. The fields are written through F, which joins a target map with a name prefix; nested
 * records and array elements lengthen that prefix. Record versions with common fields share a
 * helper, so the same field has the same name in each. The table is built on first use and
 * searched by name.
 */
#include "RecordCodecs.h"

#include <memory>

#include "foundation/RoomMediaRecords.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CqsPackets.h"
#include "support/TestSupport.h"

namespace recordtest {
namespace {

// Holds the map by reference, so it must not outlive the map. Copies are cheap, and the writers
// can be const because they change the map and not F itself. Writing a name twice keeps the last
// value.
struct F {
  Fields& f;
  std::string prefix;

  // Steps into a nested record: at("userInfo") turns the prefix "" into "userInfo.", and a
  // following n("userId", 7) stores "userInfo.userId" = "7". The caller's own F keeps its prefix.
  F at(const std::string& p) const { return F{f, prefix + p + "."}; }
  // The same for an array element, counted from 0: at("videos", 1) gives "videos[1].".
  F at(const std::string& p, int i) const { return F{f, prefix + p + "[" + std::to_string(i) + "]."}; }
  // Widening to long long makes small integer types print as numbers and not as characters.
  // Returning *this allows the chains below.
  const F& n(const std::string& k, long long v) const {
    f[prefix + k] = std::to_string(v);
    return *this;
  }
  // The "hex:" mark keeps raw bytes from being mistaken for a decimal number. A length of 0 still
  // creates the entry, so an empty value differs from a field that was not listed.
  const F& b(const std::string& k, const void* p, size_t len) const {
    f[prefix + k] = "hex:" + testsupport::toHex(p, len);
    return *this;
  }
  // Takes the array itself and not a pointer, so its size N is known and TextOf() cannot look past
  // the end. The text is stored as bytes, which leaves its encoding out of the comparison.
  template <size_t N>
  const F& t(const std::string& k, const char (&text)[N]) const {
    auto v = StruRecord::TextOf(text);
    return b(k, v.data(), v.size());
  }
};

// Writes the fields common to both user records. The caller chooses the prefix, so the same code
// serves a sender, a target or a list element.
void user(const F& f, const STRU_CHAT_USER_INFO& u) {
  f.n("userId", u.userId)
      .t("name", u.name)
      .n("roleCode", u.roleCode)
      .n("userState", u.userState)
      .n("attributeWord", u.attributeWord);
}
// Passes its record on as the plain user record and adds the one further field, so a change in
// user() reaches both.
void userV4(const F& f, const STRU_CHAT_USER_INFO_V4& u) {
  user(f, u);
  f.n("extWord", u.extWord);
}
void audio(const F& f, const STRU_AUDIO_CONFIG_INFO& a) {
  f.n("codecType", a.codecType)
      .n("sampleRate", a.sampleRate)
      .n("channels", a.channels)
      .n("bitsPerSample", a.bitsPerSample)
      .n("bandwidth", a.bandwidth)
      .n("perPacketTime", a.perPacketTime);
}
void video(const F& f, const STRU_VIDEO_CONFIG_INFO& v) {
  f.n("codecType", v.codecType)
      .n("width", v.width)
      .n("height", v.height)
      .n("colorSpace", v.colorSpace)
      .n("framesPerSecond", v.framesPerSecond)
      .n("quality", v.quality);
}
void mic(const F& f, const STRU_MIC_STATE_INFO& m) {
  f.n("micIndex", m.micIndex)
      .n("micState", m.micState)
      .n("managerUserId", m.managerUserId)
      .n("micTime", m.micTime)
      .n("speakerUserId", m.speakerUserId)
      .n("audioChannelId", m.audioChannelId)
      .n("videoChannelId", m.videoChannelId);
}
// The address is text here, unlike the numeric address in the room-query list at the end of the
// table.
void svr(const F& f, const STRU_SVR_ADDR_INFO& s) {
  f.n("serverType", s.serverType)
      .n("serverId", s.serverId)
      .n("ispClass", s.ispClass)
      .t("address", s.address)
      .n("port", s.port);
}
// Takes three values and not a record, so that request types with no common base can share it. The
// user id is 64 bits wide and must not be narrowed on the way.
void head(const F& f, int roomId, int64_t userId, int sessionKey) {
  f.n("roomId", roomId).n("userId", userId).n("sessionKey", sessionKey);
}
// Shows only the first contentLen bytes of the content, so contentLen must lie within the buffer
// once the record is unpacked. The second version comes through here too and then adds its users.
void message1007(const F& f, const STRU_CL_CAS_MESSAGE_DATA_ID& r) {
  f.n("roomId", r.roomId)
      .n("srcUserId", r.srcUserId)
      .n("sessionKey", r.sessionKey)
      .n("dstUserId", r.dstUserId)
      .n("isPrivate", r.isPrivate)
      .n("contentLen", r.contentLen)
      .b("content", r.content, r.contentLen)
      .n("trailingFlag", r.trailingFlag);
}
// Shared by all three versions of the request; the later two add the user records after it.
void ask1029(const F& f, const STRU_CL_CAS_ASK_ACTION_RQ& r) {
  f.n("roomId", r.roomId)
      .n("srcUserId", r.srcUserId)
      .n("sessionKey", r.sessionKey)
      .n("targetUserId", r.targetUserId)
      .n("actionType", r.actionType)
      .n("parameter", r.parameter);
}
// The answer's counterpart to ask1029(). It has no room id and no session key, so head() would not
// fit.
void ask1030(const F& f, const STRU_CL_CAS_ASK_ACTION_RS& r) {
  f.n("srcUserId", r.srcUserId)
      .n("targetUserId", r.targetUserId)
      .n("actionType", r.actionType)
      .n("value", r.value)
      .t("message", r.message);
}
// Used for both versions of the notice; the second adds the two user records itself.
void manager1011(const F& f, const STRU_CL_CAS_MANAGER_ON_USER_ID& r) {
  f.n("managerUserId", r.managerUserId)
      .n("targetUserId", r.targetUserId)
      .n("manageType", r.manageType)
      .n("parameter", r.parameter)
      .t("content", r.content);
}
// The V4 and V5 records are both passed here as their V3 part, so they list the same nine names. A
// field that only a later version has would need to be added at that version's entry.
void goodsV3(const F& f, const STRU_CL_CAS_PRESENT_GOODS_ID_V3& r) {
  f.n("srcUserId", r.srcUserId)
      .t("srcName", r.srcName)
      .n("srcAttributeWord", r.srcAttributeWord)
      .n("dstUserId", r.dstUserId)
      .t("dstName", r.dstName)
      .n("dstAttributeWord", r.dstAttributeWord)
      .n("giftId", r.giftId)
      .n("baseGiftId", r.baseGiftId)
      .n("number", r.number);
}

// Builds one table entry for record type R. `fieldsOf` is a generic lambda that receives the
// unpacked R; it is captured by value, because the entry lives on after this function has
// returned.
template <class R, class Fn>
RecordCodec codec(const char* name, Fn fieldsOf) {
  // The two functions share nothing: each makes its own record for every call, so no value is
  // carried from one body to the next.
  return RecordCodec{name,
                     [fieldsOf](const std::string& body, Fields& fields, std::string& repacked) {
                       auto record = std::make_unique<R>();  // some records are several kB
                       // UnPack() needs writable memory, and the body is a const string, hence the
                       // copy.
                       std::vector<char> data(body.begin(), body.end());
                       // A failure is remembered and not returned at once. The fields and the
                       // repacked bytes are produced either way, so a test can also look at what a
                       // cut body left in the record.
                       const bool ok = record->UnPack(data.data(), static_cast<int>(data.size()));
                       // The empty prefix puts the record's own fields at the top level.
                       fieldsOf(F{fields, ""}, *record);
                       // 1 << 16 is 65536 bytes, the most a repacked record may take.
                       std::vector<char> out(1 << 16);
                       const int n = StruRecord::Pack(*record, R::kMsgId, out.data(), static_cast<int>(out.size()));
                       // Only the n bytes written are kept, so that the result can be compared
                       // with the input at its full length.
                       repacked.assign(out.data(), static_cast<size_t>(n));
                       return ok;
                     },
                     [](const std::string& body) {
                       // The short form for tests that try many bodies: it skips the field list
                       // and the repacking and gives just the verdict.
                       auto record = std::make_unique<R>();
                       std::vector<char> data(body.begin(), body.end());
                       return record->UnPack(data.data(), static_cast<int>(data.size()));
                     }};
}

// The name is typed next to the template argument and nothing ties the two together. They must be
// kept alike, since findRecordCodec() goes by the string. A new record needs an entry here before
// it can be found.
std::vector<RecordCodec> makeCodecs() {
  std::vector<RecordCodec> c;
  c.push_back(codec<STRU_CL_CAS_LOGIN_ROOM_RQ_V3>("STRU_CL_CAS_LOGIN_ROOM_RQ_V3", [](const F& f, auto& r) {
    // The token is shown over its whole fixed size, whereas extraData stops after extraLen bytes.
    f.n("roomId", r.roomId)
        .n("clientVersion", r.clientVersion)
        .t("roomPwd", r.roomPwd)
        .b("token", r.token, sizeof(r.token))
        .n("extraLen", r.extraLen)
        .b("extraData", r.extraData, r.extraLen)
        .n("ispType", r.ispType)
        .n("ninthValue", r.ninthValue)
        .n("tenthValue", r.tenthValue)
        .n("eleventhValue", r.eleventhValue)
        .n("twelfthValue", r.twelfthValue);
    // The nested user gets its own prefix, which keeps "userInfo.userId" apart from the fields of
    // the request.
    user(f.at("userInfo"), r.userInfo);
  }));
  c.push_back(codec<STRU_CL_CAS_SERVER_INFO_RQ>("STRU_CL_CAS_SERVER_INFO_RQ", [](const F& f, auto& r) {
    // Room, user and session key come first in this request and in several that follow, always
    // under the same three names.
    head(f, r.roomId, r.userId, r.sessionKey);
    f.n("infoType", r.infoType).n("trailingValue", r.trailingValue);
  }));
  c.push_back(codec<STRU_CL_CAS_MANAGER_ON_USER_RQ>("STRU_CL_CAS_MANAGER_ON_USER_RQ", [](const F& f, auto& r) {
    head(f, r.roomId, r.userId, r.sessionKey);
    f.n("manageType", r.manageType).n("targetUserId", r.targetUserId).n("parameter", r.parameter).t("reason", r.reason);
  }));
  c.push_back(codec<STRU_CL_CAS_USER_STATE_CHG_ID>("STRU_CL_CAS_USER_STATE_CHG_ID", [](const F& f, auto& r) {
    head(f, r.roomId, r.userId, r.sessionKey);
    f.n("userState", r.userState);
  }));
  c.push_back(codec<STRU_CL_CAS_RES_REQUEST_RQ>("STRU_CL_CAS_RES_REQUEST_RQ", [](const F& f, auto& r) {
    head(f, r.roomId, r.userId, r.sessionKey);
    f.n("resType", r.resType).n("micIndex", r.micIndex);
  }));
  c.push_back(codec<STRU_CL_CAS_ALIVE_ID>("STRU_CL_CAS_ALIVE_ID", [](const F& f, auto& r) {
    head(f, r.roomId, r.userId, r.sessionKey);
    // With extraLen 0 the data entry is just "hex:", so an empty payload is still visible in the
    // comparison.
    f.n("extraLen", r.extraLen).b("extraData", r.extraData, r.extraLen);
  }));
  c.push_back(codec<STRU_CL_CAS_PRESENT_GOODS_RQ>("STRU_CL_CAS_PRESENT_GOODS_RQ", [](const F& f, auto& r) {
    head(f, r.roomId, r.userId, r.sessionKey);
    f.n("targetUserId", r.targetUserId)
        .n("isPrivate", r.isPrivate)
        .n("giftId", r.giftId)
        .n("baseGiftId", r.baseGiftId)
        .n("number", r.number);
  }));
  c.push_back(codec<STRU_CAS_CL_PACKAGE_PRESENT_RQ>("STRU_CAS_CL_PACKAGE_PRESENT_RQ", [](const F& f, auto& r) {
    // This request carries no session key, so it lists its ids itself instead of calling head().
    f.n("roomId", r.roomId)
        .n("userId", r.userId)
        .n("targetUserId", r.targetUserId)
        .n("giftId", r.giftId)
        .n("baseGiftId", r.baseGiftId)
        .n("number", r.number);
  }));
  c.push_back(codec<STRU_CL_CAS_MESSAGE_DATA_ID>("STRU_CL_CAS_MESSAGE_DATA_ID",
                                                 [](const F& f, auto& r) { message1007(f, r); }));
  c.push_back(codec<STRU_CL_CAS_MESSAGE_DATA_ID_V2>("STRU_CL_CAS_MESSAGE_DATA_ID_V2", [](const F& f, auto& r) {
    message1007(f, r);
    // Both users have the same field names, and only the prefixes keep the second from overwriting
    // the first.
    userV4(f.at("srcUserInfo"), r.srcUserInfo);
    userV4(f.at("dstUserInfo"), r.dstUserInfo);
  }));
  c.push_back(
      codec<STRU_CL_CAS_ASK_ACTION_RQ>("STRU_CL_CAS_ASK_ACTION_RQ", [](const F& f, auto& r) { ask1029(f, r); }));
  c.push_back(codec<STRU_CL_CAS_ASK_ACTION_RQ_V2>("STRU_CL_CAS_ASK_ACTION_RQ_V2", [](const F& f, auto& r) {
    ask1029(f, r);
    userV4(f.at("srcUserInfo"), r.srcUserInfo);
    userV4(f.at("targetUserInfo"), r.targetUserInfo);
  }));
  // Lists the same names as the V2 entry, so results of the two versions can be compared field by
  // field.
  c.push_back(codec<STRU_CL_CAS_ASK_ACTION_RQ_V3>("STRU_CL_CAS_ASK_ACTION_RQ_V3", [](const F& f, auto& r) {
    ask1029(f, r);
    userV4(f.at("srcUserInfo"), r.srcUserInfo);
    userV4(f.at("targetUserInfo"), r.targetUserInfo);
  }));
  c.push_back(codec<STRU_CL_CAS_MEDIA_CONFIG_ID>("STRU_CL_CAS_MEDIA_CONFIG_ID", [](const F& f, auto& r) {
    audio(f.at("audio"), r.audio);
    f.n("videoCount", r.videoCount).n("optionA", r.optionA).n("optionB", r.optionB);
    // Only the videos announced are listed: with videoCount 2 the names begin with "videos[0]."
    // and "videos[1].".
    for (int i = 0; i < r.videoCount; ++i) video(f.at("videos", i), r.videos[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_LOGIN_ROOM_RS>("STRU_CL_CAS_LOGIN_ROOM_RS", [](const F& f, auto& r) {
    f.n("result", r.result)
        .t("reason", r.reason)
        .n("sessionKey", r.sessionKey)
        .n("keyLen", r.keyLen)
        .b("newKey", r.newKey, r.keyLen)
        .n("roomProperty", r.roomProperty)
        .n("roomStatus", r.roomStatus)
        .t("mediaAddr", r.mediaAddr)
        .n("mediaPort", r.mediaPort);
  }));
  c.push_back(codec<STRU_CL_CAS_ENTRY_NEWUSER_ID>("STRU_CL_CAS_ENTRY_NEWUSER_ID", [](const F& f, auto& r) {
    user(f.at("userInfo"), r.userInfo);
    // The extra word belongs to this message and not to the nested user, so its name is "extWord"
    // and not "userInfo.extWord". That is why user() is used above and not userV4().
    f.t("cardId", r.cardId).n("extWord", r.extWord);
  }));
  c.push_back(codec<STRU_CL_CAS_LEAVE_USER_ID>("STRU_CL_CAS_LEAVE_USER_ID",
                                               [](const F& f, auto& r) { f.n("userId", r.userId); }));
  c.push_back(codec<STRU_CL_CAS_USER_INFO_CHG_ID>(
      "STRU_CL_CAS_USER_INFO_CHG_ID", [](const F& f, auto& r) { f.n("userId", r.userId).t("name", r.name); }));
  c.push_back(codec<STRU_CL_CAS_ROOM_PROPERTY_ID>("STRU_CL_CAS_ROOM_PROPERTY_ID", [](const F& f, auto& r) {
    // The count is listed as it was received, while the loop goes by heldCount(). A message that
    // announces more than the record holds thus shows its own number without the loop leaving the
    // array.
    f.n("count", r.count);
    for (int i = 0; i < r.heldCount(); ++i) {
      // A negative valueLen is listed as it is, but gives zero bytes of value: cast straight to
      // size_t, -1 would become an enormous length.
      const auto& p = r.properties[i];
      f.at("properties", i)
          .n("propertyType", p.propertyType)
          .n("valueLen", p.valueLen)
          .b("value", p.value, static_cast<size_t>(p.valueLen < 0 ? 0 : p.valueLen));
    }
  }));
  c.push_back(codec<STRU_CL_CAS_MANAGER_ON_ROOM_ID>("STRU_CL_CAS_MANAGER_ON_ROOM_ID", [](const F& f, auto& r) {
    f.n("sourceUserId", r.sourceUserId)
        .n("actionType", r.actionType)
        .n("flag", r.flag)
        .t("content", r.content)
        .t("sourceName", r.sourceName);
  }));
  c.push_back(codec<STRU_CL_CAS_CMS_INFO_ID>("STRU_CL_CAS_CMS_INFO_ID", [](const F& f, auto& r) {
    f.n("flag", r.flag).t("mediaAddr", r.mediaAddr).n("mediaPort", r.mediaPort);
  }));
  c.push_back(codec<STRU_CL_CAS_KING_KICK_RS>("STRU_CL_CAS_KING_KICK_RS", [](const F& f, auto& r) {
    f.n("mode", r.mode).n("kickedUserId", r.kickedUserId).t("message", r.message);
  }));
  c.push_back(codec<STRU_CL_CAS_USER_INFO_LIST_ID_V4>("STRU_CL_CAS_USER_INFO_LIST_ID_V4", [](const F& f, auto& r) {
    f.n("count", r.count);
    // Runs over the users actually stored, which may be fewer than `count` if the body was cut.
    // The cast is there because at() takes an int index.
    for (size_t i = 0; i < r.users.size(); ++i) userV4(f.at("users", static_cast<int>(i)), r.users[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_USER_INFO_LIST_ID_V5>("STRU_CL_CAS_USER_INFO_LIST_ID_V5", [](const F& f, auto& r) {
    f.n("count", r.count);
    for (size_t i = 0; i < r.users.size(); ++i) userV4(f.at("users", static_cast<int>(i)), r.users[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_MIC_ORDER_ID>("STRU_CL_CAS_MIC_ORDER_ID", [](const F& f, auto& r) {
    f.n("count", r.count);
    // A plain number has no field name of its own, so each id is stored as "userIds[i].id".
    for (int i = 0; i < r.heldCount(); ++i) f.at("userIds", i).n("id", r.userIds[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_MIC_STATE_ID>("STRU_CL_CAS_MIC_STATE_ID", [](const F& f, auto& r) {
    f.n("count", r.count).n("flag", r.flag);
    // Every state gets its own index, so two microphones with equal values still make separate
    // entries.
    for (int i = 0; i < r.heldCount(); ++i) mic(f.at("states", i), r.states[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_SPEAKER_CHANNEL_ID>("STRU_CL_CAS_SPEAKER_CHANNEL_ID", [](const F& f, auto& r) {
    f.n("speakerUserId", r.speakerUserId)
        .n("micIndex", r.micIndex)
        .n("audioChannelId", r.audioChannelId)
        .n("videoChannelId", r.videoChannelId)
        .n("flag", r.flag);
  }));
  c.push_back(codec<STRU_CL_CAS_SERVER_ADDR_ID>("STRU_CL_CAS_SERVER_ADDR_ID", [](const F& f, auto& r) {
    f.n("count", r.count);
    // Goes by the held entries, like the other counted lists, and leaves the announced count
    // visible above.
    for (int i = 0; i < r.heldCount(); ++i) svr(f.at("servers", i), r.servers[i]);
  }));
  c.push_back(codec<STRU_CL_CAS_MANAGER_ON_USER_ID>("STRU_CL_CAS_MANAGER_ON_USER_ID",
                                                    [](const F& f, auto& r) { manager1011(f, r); }));
  c.push_back(codec<STRU_CL_CAS_MANAGER_ON_USER_ID_V2>("STRU_CL_CAS_MANAGER_ON_USER_ID_V2", [](const F& f, auto& r) {
    manager1011(f, r);
    userV4(f.at("managerUserInfo"), r.managerUserInfo);
    userV4(f.at("targetUserInfo"), r.targetUserInfo);
  }));
  c.push_back(codec<STRU_CL_CAS_SEND_NOTIFY_ID_V2>("STRU_CL_CAS_SEND_NOTIFY_ID_V2", [](const F& f, auto& r) {
    f.n("senderUserId", r.senderUserId).n("notifyType", r.notifyType).t("content", r.content);
    // Only the sender is described by a user record; the notice has no target.
    userV4(f.at("senderUserInfo"), r.senderUserInfo);
  }));
  c.push_back(
      codec<STRU_CL_CAS_ASK_ACTION_RS>("STRU_CL_CAS_ASK_ACTION_RS", [](const F& f, auto& r) { ask1030(f, r); }));
  c.push_back(codec<STRU_CL_CAS_ASK_ACTION_RS_V2>("STRU_CL_CAS_ASK_ACTION_RS_V2", [](const F& f, auto& r) {
    ask1030(f, r);
    userV4(f.at("srcUserInfo"), r.srcUserInfo);
    userV4(f.at("targetUserInfo"), r.targetUserInfo);
  }));
  c.push_back(codec<STRU_CL_CAS_ASK_ACTION_RS_V3>("STRU_CL_CAS_ASK_ACTION_RS_V3", [](const F& f, auto& r) {
    ask1030(f, r);
    userV4(f.at("srcUserInfo"), r.srcUserInfo);
    userV4(f.at("targetUserInfo"), r.targetUserInfo);
  }));
  c.push_back(codec<STRU_CL_CAS_PRESENT_GOODS_RS>("STRU_CL_CAS_PRESENT_GOODS_RS",
                                                  [](const F& f, auto& r) { f.t("message", r.message); }));
  c.push_back(codec<STRU_CL_CAS_PRESENT_GOODS_ID>("STRU_CL_CAS_PRESENT_GOODS_ID", [](const F& f, auto& r) {
    f.n("srcUserId", r.srcUserId)
        .n("dstUserId", r.dstUserId)
        .n("giftId", r.giftId)
        .n("baseGiftId", r.baseGiftId)
        .n("number", r.number);
  }));
  // The field list is the V3 one, but unpacking and packing use the V4 type and its message id.
  c.push_back(codec<STRU_CL_CAS_PRESENT_GOODS_ID_V4>("STRU_CL_CAS_PRESENT_GOODS_ID_V4",
                                                     [](const F& f, auto& r) { goodsV3(f, r); }));
  c.push_back(codec<STRU_CL_CAS_PRESENT_GOODS_ID_V5>("STRU_CL_CAS_PRESENT_GOODS_ID_V5",
                                                     [](const F& f, auto& r) { goodsV3(f, r); }));
  c.push_back(codec<STRU_SVR_ACS_PACKAGE_PRESENT_RS>("STRU_SVR_ACS_PACKAGE_PRESENT_RS", [](const F& f, auto& r) {
    f.n("srcUserId", r.srcUserId)
        .n("dstUserId", r.dstUserId)
        .n("giftId", r.giftId)
        .n("baseGiftId", r.baseGiftId)
        .n("number", r.number)
        .n("result", r.result)
        .t("message", r.message);
  }));
  c.push_back(codec<STRU_CL_CQS_CATEGORY_RQ>(
      "STRU_CL_CQS_CATEGORY_RQ", [](const F& f, auto& r) { f.n("fixedValue", r.fixedValue).n("version", r.version); }));
  c.push_back(codec<STRU_CL_CQS_ROOMSERCH_RQ>("STRU_CL_CQS_ROOMSERCH_RQ", [](const F& f, auto& r) {
    f.n("roomIdCount", r.roomIdCount)
        .t("roomIdText", r.roomIdText)
        .n("fixedValue", r.fixedValue)
        .n("entryCount", r.entryCount);
    // The number of ids comes from the body and can exceed the array, so it is limited to
    // kMaxRoomIds before it steers the loop. The unlimited value is already listed above.
    for (int i = 0; i < StruRecord::Bounded(r.roomIdCount, r.kMaxRoomIds); ++i)
      f.at("roomIds", i).n("id", r.roomIds[i]);
  }));
  c.push_back(codec<STRU_CL_CQS_INFO_ASK_RQ>("STRU_CL_CQS_INFO_ASK_RQ", [](const F& f, auto& r) {
    f.n("askType", r.askType).n("fixedValue", r.fixedValue).n("entryCount", r.entryCount);
  }));
  c.push_back(codec<STRU_CL_CQS_PRESENT_GOODS_ID>("STRU_CL_CQS_PRESENT_GOODS_ID", [](const F& f, auto& r) {
    f.n("srcUserId", r.srcUserId)
        .t("srcName", r.srcName)
        .n("dstUserId", r.dstUserId)
        .t("dstName", r.dstName)
        .n("giftId", r.giftId)
        .n("baseGiftId", r.baseGiftId)
        .n("number", r.number)
        .n("presentTime", r.presentTime)
        .n("srcEquipState", r.srcEquipState);
  }));
  // No fields are listed for this record, so the map stays empty and a test can check only that
  // the body unpacks and what it packs back to.
  c.push_back(codec<STRU_CL_CQS_NEW_BUGLE_ID>("STRU_CL_CQS_NEW_BUGLE_ID", [](const F&, auto&) {}));
  c.push_back(codec<STRU_CL_CQS_ROOM_LIST_ID_V3>("STRU_CL_CQS_ROOM_LIST_ID_V3", [](const F& f, auto& r) {
    f.n("roomCount", r.roomCount);
    for (int i = 0; i < r.heldCount(); ++i) {
      // Two prefixes in a row give names such as "rooms[0].room.roomId", following the nesting of
      // the record.
      f.at("rooms", i)
          .at("room")
          .n("roomId", r.rooms[i].room.roomId)
          .n("casAddr", r.rooms[i].room.casAddr)
          .n("casPort", r.rooms[i].room.casPort);
    }
  }));
  return c;
}

}  // namespace

const std::vector<RecordCodec>& allRecordCodecs() {
  // Built on the first call, which the language makes safe even from several threads, and
  // unchanged after that. References and pointers into the table therefore stay valid until the
  // program ends.
  static const std::vector<RecordCodec> codecs = makeCodecs();
  return codecs;
}

// Wants the exact name and returns null for an unknown one, which the caller has to check. The
// pointer leads into the shared table and must not be deleted.
const RecordCodec* findRecordCodec(const std::string& name) {
  for (const auto& c : allRecordCodecs()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace recordtest
