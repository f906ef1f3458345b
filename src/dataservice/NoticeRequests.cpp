// The notice operations of the request catalogue.
#include "dataservice/NoticeRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/MessageDetailItem.h"
#include "dataservice/MessageItem.h"

using Json = nlohmann::ordered_json;
using CR = CatalogueRequest;

namespace {

// Common path of the five operations: builds the item, sets its cache policy, then sends it. The
// policy must be set before send(), and the returned number is the one send() gives.
int32_t sendNotice(const std::string& path, int32_t cachePolicy, CatalogueArea::Target t, ResponseHandler s,
                   ResponseHandler f, CR::Builder b) {
  auto item = CR::make(CR::urlWithPath(path), std::move(t), std::move(s), std::move(f), std::move(b));
  item->cachePolicy = cachePolicy;
  return CR::send(item);
}

// Shared by the notice list and the new-notice request, so both deliver MessageItem entries taken
// from "list".
void messages(const Json& d, std::vector<std::any>& out) {
  CR::eachOf<MessageItem>(d, "list", out, MessageItem::messageItemWithDictionary);
}

}  // namespace

// Passes cache policy 1, while the other four operations pass 0.
int32_t NoticeRequests::requestNoticeListWithLatestId(const std::string& latestId, Target t, ResponseHandler s,
                                                      ResponseHandler f) {
  return sendNotice("notice/getnoticelistwithinfo.do?last_id=" + CR::q(latestId), 1, t, s, f, messages);
}

// Reads "list" as well, but builds MessageDetailItem entries, so its handlers must cast to a
// different type than those of the notice list.
int32_t NoticeRequests::requestNoticeDetailListWithNoticeType(const std::string& type, Target t, ResponseHandler s,
                                                              ResponseHandler f) {
  return sendNotice("notice/getnoticelist.do?type=" + CR::q(type), 0, t, s, f,
                    [](const Json& d, std::vector<std::any>& out) {
                      CR::eachOf<MessageDetailItem>(d, "list", out, MessageDetailItem::messageDetailItemWithDictionary);
                    });
}

// Although the path asks for an unread count, the reply is read as a list of messages, with the
// same builder as requestNoticeListWithLatestId.
int32_t NoticeRequests::requestNewNoticeWithLatestId(const std::string& latestId, Target t, ResponseHandler s,
                                                     ResponseHandler f) {
  return sendNotice("notice/getunreadnoticenum.do?last_id=" + CR::q(latestId), 0, t, s, f, messages);
}

// Sends both the id and the type of the notice. No builder is passed, as no entries are read from
// the reply here.
int32_t NoticeRequests::sendDeleteNoticeRequestWithId(const std::string& noticeId, const std::string& noticeType,
                                                      Target t, ResponseHandler s, ResponseHandler f) {
  return sendNotice("notice/delnotice.do?notice_id=" + CR::q(noticeId) + "&type=" + CR::q(noticeType), 0, t, s, f,
                    nullptr);
}

// Names only a type and no notice id, so the request is not limited to a single notice.
int32_t NoticeRequests::sendCleanUpNoticeRequestWithType(const std::string& type, Target t, ResponseHandler s,
                                                         ResponseHandler f) {
  return sendNotice("notice/delallnotice.do?type=" + CR::q(type), 0, t, s, f, nullptr);
}
