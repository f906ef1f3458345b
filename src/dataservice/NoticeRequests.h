/*
 * Offers static senders for the notice operations, so no object is needed. Each one puts its text
 * arguments into the request path, passes the target and the two handlers on to the request
 * catalogue, and returns the number that the catalogue's send gives back.
 */
#pragma once

#include "dataservice/CatalogueArea.h"

// The notice requests: lists, details, new notices, deleting and cleaning up.
class NoticeRequests : public CatalogueArea {
 public:
  static int32_t requestNoticeListWithLatestId(const std::string& latestId, Target target, ResponseHandler successSEL,
                                               ResponseHandler failSEL);
  static int32_t requestNoticeDetailListWithNoticeType(const std::string& type, Target target,
                                                       ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t requestNewNoticeWithLatestId(const std::string& latestId, Target target, ResponseHandler successSEL,
                                              ResponseHandler failSEL);
  // Needs the notice's type along with its id; the cleaning request below takes the type alone.
  static int32_t sendDeleteNoticeRequestWithId(const std::string& noticeId, const std::string& noticeType,
                                               Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendCleanUpNoticeRequestWithType(const std::string& type, Target target, ResponseHandler successSEL,
                                                  ResponseHandler failSEL);
};
