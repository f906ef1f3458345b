/*
 * Declares the static calls that each build one room or relation request and pass it to the
 * catalogue's sender, whose int32_t answer they return. The target and the two handlers travel
 * with the request, and decoded results come as std::any values, so a handler must cast to the
 * type the particular call produces. The class keeps no state of its own.
 */
#pragma once

#include "dataservice/CatalogueArea.h"

// The room requests: room info, room-query server lists, follows, fans, collections, the device token and feedback.
class LiveRoomRequests : public CatalogueArea {
 public:
  // Yields one QVRoomItem.
  static int32_t sendGetRoomInfoRequestWithRoomID(const std::string& roomId, Target target, ResponseHandler successSEL,
                                                  ResponseHandler failSEL);
  // Yields at most one CqsListRqItem, holding just the servers that can be connected to.
  static int32_t sendCqsAddrListRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields one SvrItem per listed server, unfiltered.
  static int32_t sendGetServerInfoRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields the performer's id as text when the reply names it.
  static int32_t sendFollowRequestWithUserID(const std::string& userId, Target target, ResponseHandler successSEL,
                                             ResponseHandler failSEL);
  // Same result as the follow request.
  static int32_t sendUnfollowRequestWithUserID(const std::string& userId, Target target, ResponseHandler successSEL,
                                               ResponseHandler failSEL);
  // Yields the raw list elements as shared JSON.
  static int32_t sendGetFollowStateRequestWithUserID(const std::string& userId, Target target,
                                                     ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields one RoomFansItem per entry of the top-payer list.
  static int32_t sendFansListRequestWithRoomID(const std::string& roomId, Target target, ResponseHandler successSEL,
                                               ResponseHandler failSEL, bool isReadLocalCache);
  // Always sends; the flag is accepted like its sisters'.
  static int32_t sendRoomUserIconRequestWithUserIDs(const std::string& userIds, Target target,
                                                    ResponseHandler successSEL, ResponseHandler failSEL,
                                                    bool isReadLocalCache);
  // Yields the collected rooms of one page as QVRoomItem values.
  static int32_t sendCollectionRoomListRequestWithPage(const std::string& page, Target target,
                                                       ResponseHandler successSEL, ResponseHandler failSEL,
                                                       bool isReadLocalCache);
  // Yields no decoded item; the same holds for the cancel request, the device token and the
  // feedback.
  static int32_t sendAddCollectionRoomRequestWithRoomId(const std::string& roomId, Target target,
                                                        ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendCancelCollectionRoomRequestWithRoomId(const std::string& roomId, Target target,
                                                           ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields a single text, empty when the reply has no state.
  static int32_t sendCollectionRoomStateRequestWithRoomId(const std::string& roomId, Target target,
                                                          ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendDeviceToken(const std::string& token, const std::string& type, const std::string& loginType,
                                 Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // Either text may be absent and is then sent empty.
  static int32_t sendFeedBackWithContact(const std::optional<std::string>& contact,
                                         const std::optional<std::string>& content, Target target,
                                         ResponseHandler successSEL, ResponseHandler failSEL);
};
