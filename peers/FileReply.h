#pragma once

#include <string>

#include "peers/HttpServicePeer.h"

namespace peers {

// A file as a download server answers it, byte ranges included: with its ETag always; a request
// whose Range starts inside the file and whose If-Range names this ETag (or that has no If-Range)
// gets 206 and the rest of the file, any other request the whole file with 200.
HttpServicePeer::Reply fileReply(const HttpServicePeer::Seen& request, const std::string& body, const std::string& etag,
                                 const std::string& contentType = "application/zip");

}  // namespace peers
