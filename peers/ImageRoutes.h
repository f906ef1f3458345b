#pragma once

#include <string>

#include "peers/HttpServicePeer.h"
#include "peers/Pictures.h"

namespace peers {

// Picture routes of the loopback HTTP service, for the image scheduler's tests and benchmarks.
// The service's maxConcurrent() counts the downloads answered at the same moment.
struct ImageRoutes {
  static constexpr const char* kPixel = "/img/pixel.png";          // a 1 x 1 PNG (a tracking pixel)
  static constexpr const char* kLarge = "/img/large.jpg";          // a 4000 x 3000 JPEG
  static constexpr const char* kGif = "/img/anim.gif";             // 48 x 32, three frames
  static constexpr const char* kTagged = "/img/tagged.png";        // ETag "v1": 304 when it matches
  static constexpr const char* kSlow = "/img/slow.png";            // answered after kSlowDelay
  static constexpr const char* kTruncated = "/img/truncated.jpg";  // the body stops short, the connection drops
  static constexpr const char* kNotImage = "/img/not-image.png";   // an HTML page
  static constexpr std::chrono::milliseconds kSlowDelay{800};

  static constexpr PictureSpec kTaggedSpec{64, 48, 3};
  static constexpr PictureSpec kLargeSpec{4000, 3000, 7};
  static constexpr PictureSpec kGifSpec{48, 32, 1};
  static constexpr PictureSpec kSlowSpec{32, 32, 5};
};

// A 200 reply carrying a picture.
HttpServicePeer::Reply pictureReply(std::string body, std::string contentType = "image/png");

// The 4000 x 3000 JPEG of kLarge, made once per process (it takes a moment to encode).
const std::string& largeJpeg();

// Scripts every route of ImageRoutes on `peer`.
void installImageRoutes(HttpServicePeer& peer);

}  // namespace peers
