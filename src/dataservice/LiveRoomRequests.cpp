// The room and relation operations of the request catalogue: room information, the room-query
// server list, follows, top payers, user pictures, collected rooms, the push device
// token and feedback.
#include "dataservice/LiveRoomRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/CqsListRqItem.h"
#include "dataservice/JsonReading.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/QVRoomUserListZoneItem.h"
#include "dataservice/RoomFansItem.h"

using Json = nlohmann::ordered_json;
using R = JsonReading;
using CR = CatalogueRequest;

namespace {

// Builds a request without sending it, so a caller can still adjust its fields before CR::send.
// The builder turns the reply's data into typed results; calls that decode nothing pass null. The
// cache policy is 1 unless given; calls that change state on the server pass 0.
RequestPtr get(const std::string& path, CatalogueArea::Target t, ResponseHandler s, ResponseHandler f, CR::Builder b,
               int32_t cachePolicy = 1) {
  auto item = CR::make(CR::urlWithPath(path), std::move(t), std::move(s), std::move(f), std::move(b));
  item->cachePolicy = cachePolicy;
  return item;
}

// Adds one QVRoomItem per element of "list", so positions match the reply: an element that is not
// an object becomes a room built from an empty object. The copy to nlohmann::json is needed
// because the room record reads plain, not ordered, JSON.
void roomsOf(const Json& data, std::vector<std::any>& out) {
  const Json* list = CR::listOf(data, "list");
  if (!list) return;
  for (const auto& room : *list) {
    out.emplace_back(
        QVRoomItem::roomItemWithDictionary(room.is_object() ? nlohmann::json(room) : nlohmann::json::object()));
  }
}

// Packs the whole server reply into a single CqsListRqItem, unlike the other list builders here,
// which add one result per element.
void packagingCqsAddrRequestDataModels(const Json& data, std::vector<std::any>& out) {
  const Json* servers = R::member(&data, "cqs");
  const Json* isp = R::member(&data, "isp_type");
  // Without a "cqs" list or an "isp_type" key no result is added at all. That differs from a list
  // whose servers are all dropped below, which still yields an item with an empty server list.
  if (!servers || !servers->is_array() || !isp) return;
  CqsListRqItem item;
  for (const auto& server : *servers) {
    // A server without an address or a usable port cannot be connected to: left out here.
    SvrItem svr = SvrItem::svrItemWithDictionary(server);
    if (!svr.svrAddr.empty() && svr.hasUsablePort()) item.cqsSvrList.push_back(std::move(svr));
  }
  // Only numbers and texts carry an operator class; any other kind reads 0.
  item.ispType = (isp->is_number() || isp->is_string()) ? R::integer(isp) : 0;
  const Json* useData = R::member(&data, "usedata");
  // The kind check keeps a JSON true from counting, although the integer reading would give 1 for
  // it. The number 1 and the text "1" switch the flag on; a missing key leaves it off.
  item.useExtraData = useData && (useData->is_number() || useData->is_string()) && R::integer(useData) == 1;
  // Read with whole, so a missing value stays distinguishable from an empty text.
  item.audioData = R::whole(data, "audio_data");
  item.videoData = R::whole(data, "video_data");
  out.emplace_back(std::move(item));
}

// Shared by follow and unfollow: the result is the performer's id as a std::string, whether the
// server sent a number or a text. A reply without the id adds no result.
void followedId(const Json& data, std::vector<std::any>& out) {
  if (auto id = R::whole(data, "kuvkuv_id")) out.emplace_back(*id);
}

}  // namespace

int32_t LiveRoomRequests::sendGetRoomInfoRequestWithRoomID(const std::string& roomId, Target t, ResponseHandler s,
                                                           ResponseHandler f) {
  return CR::send(
      get("room/getroominfo.do?room_id=" + CR::q(roomId), t, s, f, [](const Json& d, std::vector<std::any>& out) {
        // The data object itself is the room, so exactly one item is added, even when its fields
        // are missing.
        out.emplace_back(QVRoomItem::roomItemWithDictionary(nlohmann::json(d)));
      }));
}

int32_t LiveRoomRequests::sendCqsAddrListRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  auto item = get("system/getserver.do?type=cqs", t, s, f, packagingCqsAddrRequestDataModels);
  // The server list gets its own time limit and is not to be taken from stored data, since it
  // decides which servers can be connected to. Both fields must be set before the request is sent.
  item->maxTimeOut = 3;
  item->getDataFromCache = false;
  return CR::send(item);
}

int32_t LiveRoomRequests::sendGetServerInfoRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get("system/getserver.do", t, s, f, [](const Json& d, std::vector<std::any>& out) {
    if (const Json* list = CR::listOf(d, "cqs")) {
      // Unlike the room-query list above, servers without an address or usable port are kept here,
      // so a receiver has to check them itself.
      for (const auto& server : *list) out.emplace_back(SvrItem::svrItemWithDictionary(server));
    }
  }));
}

int32_t LiveRoomRequests::sendFollowRequestWithUserID(const std::string& userId, Target t, ResponseHandler s,
                                                      ResponseHandler f) {
  // A follow changes state on the server: never answered from a stored reply.
  return CR::send(get("my/addfollow.do?kuvkuv_id=" + CR::q(userId), t, s, f, followedId, 0));
}

int32_t LiveRoomRequests::sendUnfollowRequestWithUserID(const std::string& userId, Target t, ResponseHandler s,
                                                        ResponseHandler f) {
  // Policy 0 for the same reason as in the follow request.
  return CR::send(get("my/cancelfollow.do?kuvkuv_id=" + CR::q(userId), t, s, f, followedId, 0));
}

int32_t LiveRoomRequests::sendGetFollowStateRequestWithUserID(const std::string& userId, Target t, ResponseHandler s,
                                                              ResponseHandler f) {
  return CR::send(
      get("my/getfollowstate.do?kuvkuv_id=" + CR::q(userId), t, s, f, [](const Json& d, std::vector<std::any>& out) {
        if (const Json* list = CR::listOf(d, "list")) {
          // Elements are handed on undecoded. Each is copied into shared, read-only JSON, so it
          // outlives the reply and copying the std::any copies just a pointer. A receiver must
          // cast to std::shared_ptr<const Json> exactly.
          for (const auto& element : *list) out.emplace_back(std::make_shared<const Json>(element));
        }
      }));
}

// The flag goes to CR::send and not into the request, so the URL is the same with and without it.
int32_t LiveRoomRequests::sendFansListRequestWithRoomID(const std::string& roomId, Target t, ResponseHandler s,
                                                        ResponseHandler f, bool isReadLocalCache) {
  return CR::send(get("room/gettoppay.do?room_id=" + CR::q(roomId), t, s, f,
                      [](const Json& d, std::vector<std::any>& out) {
                        CR::eachOf<RoomFansItem>(d, "list", out, RoomFansItem::roomFansItemWithDictionary);
                      }),
                  isReadLocalCache);
}

int32_t LiveRoomRequests::sendRoomUserIconRequestWithUserIDs(const std::string& userIds, Target t, ResponseHandler s,
                                                             ResponseHandler f, bool /*isReadLocalCache*/) {
  // The path starts with "/", so the URL holds two slashes after the base URL.
  return CR::send(
      get("/user/getusercommoninfo.do?uids=" + CR::q(userIds), t, s, f, [](const Json& d, std::vector<std::any>& out) {
        // The ids go out as one prepared text in "uids"; the results follow the "list" of the
        // reply, so match them by their content and not by the position of the requested ids.
        CR::eachOf<QVRoomUserListZoneItem>(d, "list", out, QVRoomUserListZoneItem::roomUserListZoneInfoWithDictionary);
      }));
}

int32_t LiveRoomRequests::sendCollectionRoomListRequestWithPage(const std::string& page, Target t, ResponseHandler s,
                                                                ResponseHandler f, bool isReadLocalCache) {
  auto item = get("room/getroomlist.do", t, s, f, roomsOf);
  // Pages hold 20 rooms, sent as text like the page itself. Code that works out the next page from
  // the number of rooms received depends on this size.
  item->paramDict = StringDict{{"page", page}, {"pageSize", "20"}};
  return CR::send(item, isReadLocalCache);
}

int32_t LiveRoomRequests::sendAddCollectionRoomRequestWithRoomId(const std::string& roomId, Target t, ResponseHandler s,
                                                                 ResponseHandler f) {
  // There is no builder, so the success handler gets no decoded item from this call.
  return CR::send(get("room/addroom.do?room_id=" + CR::q(roomId), t, s, f, nullptr, 0));
}

int32_t LiveRoomRequests::sendCancelCollectionRoomRequestWithRoomId(const std::string& roomId, Target t,
                                                                    ResponseHandler s, ResponseHandler f) {
  // Mirrors the add request: nothing decoded, and policy 0 because it changes the collection.
  return CR::send(get("room/cancelroom.do?room_id=" + CR::q(roomId), t, s, f, nullptr, 0));
}

// Policy 0 here too, although this only reads: a stored answer could predate an add or cancel. The
// builder adds exactly one text, so a numeric state 1 arrives as "1".
int32_t LiveRoomRequests::sendCollectionRoomStateRequestWithRoomId(const std::string& roomId, Target t,
                                                                   ResponseHandler s, ResponseHandler f) {
  // Without "state" the result is the empty text.
  return CR::send(get(
      "room/getroomstate.do?room_id=" + CR::q(roomId), t, s, f,
      [](const Json& d, std::vector<std::any>& out) { out.emplace_back(R::text(d, "state")); }, 0));
}

int32_t LiveRoomRequests::sendDeviceToken(const std::string& token, const std::string& type,
                                          const std::string& loginType, Target t, ResponseHandler s,
                                          ResponseHandler f) {
  auto item = get("system/reporttoken.do", t, s, f, nullptr, 0);
  item->httpMethodType = 2;  // without form fields it goes out as a GET with its query
  // These go into paramDict, not postParamDict; filling the latter would give the request form
  // fields and change how it is sent.
  item->paramDict = StringDict{{"token", token}, {"vertype", type}, {"logintype", loginType}};
  return CR::send(item);
}

int32_t LiveRoomRequests::sendFeedBackWithContact(const std::optional<std::string>& contact,
                                                  const std::optional<std::string>& content, Target t,
                                                  ResponseHandler s, ResponseHandler f) {
  auto item = get("system/reportsuggestion.do", t, s, f, nullptr, 0);
  item->httpMethodType = 2;
  // Absent texts are sent as "", so both form fields are present in every request. Using
  // postParamDict is what sets this call apart from the device token's.
  item->postParamDict = StringDict{{"info", contact.value_or("")}, {"content", content.value_or("")}};
  return CR::send(item);
}
