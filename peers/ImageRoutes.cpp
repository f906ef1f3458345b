/*
 * Scripts generated pictures on a peer, one per fixed path. Each route starts from the plain reply
 * of pictureReply(), and those that need a tag, a delay or a cut-off body set that field before
 * setReply() stores it.
 */
#include "peers/ImageRoutes.h"

namespace peers {

HttpServicePeer::Reply pictureReply(std::string body, std::string contentType) {
  HttpServicePeer::Reply reply;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

const std::string& largeJpeg() {
  static const std::string jpeg = jpegPicture(ImageRoutes::kLargeSpec, 85);
  return jpeg;
}

void installImageRoutes(HttpServicePeer& peer) {
  peer.setReply(ImageRoutes::kPixel, pictureReply(pngPicture({1, 1, 0})));
  peer.setReply(ImageRoutes::kLarge, pictureReply(largeJpeg(), "image/jpeg"));
  peer.setReply(ImageRoutes::kGif, pictureReply(gifPicture(ImageRoutes::kGifSpec, 3), "image/gif"));

  auto tagged = pictureReply(pngPicture(ImageRoutes::kTaggedSpec));
  // The quotes belong to the tag: the peer compares If-None-Match with this text exactly.
  tagged.etag = "\"v1\"";
  peer.setReply(ImageRoutes::kTagged, tagged);

  auto slow = pictureReply(pngPicture(ImageRoutes::kSlowSpec));
  slow.delay = ImageRoutes::kSlowDelay;
  peer.setReply(ImageRoutes::kSlow, slow);

  auto truncated = pictureReply(jpegPicture({200, 150, 2}), "image/jpeg");
  // Half the JPEG goes out, and the peer declares 100 bytes more than that half, so both picture
  // and transfer end early.
  truncated.body.resize(truncated.body.size() / 2);
  truncated.truncate = true;
  peer.setReply(ImageRoutes::kTruncated, truncated);

  peer.setReply(ImageRoutes::kNotImage,
                pictureReply("<html><body>Not found</body></html>", "text/html; charset=utf-8"));
}

}  // namespace peers
