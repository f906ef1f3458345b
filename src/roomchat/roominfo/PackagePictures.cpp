#include "roomchat/roominfo/PackagePictures.h"

#include <map>

platform::ui::ImageRef packagePicture(const std::string& name) {
  // Main thread only, like every view that draws them; a missing picture is remembered too.
  static std::map<std::string, platform::ui::ImageRef> decoded;
  auto it = decoded.find(name);
  if (it == decoded.end()) it = decoded.emplace(name, platform::ui::Image::named(name)).first;
  return it->second;
}
