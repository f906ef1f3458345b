#include "peers/FileReply.h"

namespace peers {

namespace {

std::string headerOf(const HttpServicePeer::Seen& request, const std::string& lowerName) {
  const auto it = request.headers.find(lowerName);
  return it == request.headers.end() ? std::string() : it->second;
}

}  // namespace

HttpServicePeer::Reply fileReply(const HttpServicePeer::Seen& request, const std::string& body, const std::string& etag,
                                 const std::string& contentType) {
  HttpServicePeer::Reply reply;
  reply.body = body;
  reply.contentType = contentType;
  reply.headers.emplace_back("ETag", etag);
  const std::string range = headerOf(request, "range");
  const std::string ifRange = headerOf(request, "if-range");
  const bool rangeHolds = range.rfind("bytes=", 0) == 0 && (ifRange.empty() || ifRange == etag);
  if (rangeHolds) {
    // The HTTP library cuts the body to the asked range itself and sets Content-Range.
    reply.status = 206;
  } else if (!range.empty()) {
    // The whole file: sent in chunks, which the library leaves uncut.
    reply.chunked = true;
  }
  return reply;
}

}  // namespace peers
