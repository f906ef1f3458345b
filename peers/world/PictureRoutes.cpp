// The picture area: each anchor's picture, drawn from the anchor's id (the kit's pattern art),
// small and large.
#include <string>

#include "peers/Pictures.h"
#include "peers/world/WorldAreas.h"

namespace peers {

void installPictureRoutes(WorldContext& context) {
  context.http.setHandler("/pic/anchor/*", [](const HttpServicePeer::Seen& request) {
    const std::string name = request.path.substr(std::string("/pic/anchor/").size());
    const bool large = name.find("_hd") != std::string::npos;
    unsigned seed = 0;  // wraps: only its low bits pick the pattern
    for (const char c : name) seed = seed * 31 + static_cast<unsigned char>(c);
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    reply.body = pngPicture(PictureSpec{large ? 300 : 150, large ? 240 : 120, static_cast<int>(seed & 0x7fff)});
    return reply;
  });
}

}  // namespace peers
