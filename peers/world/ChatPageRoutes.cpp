// The chat board page area: the init answer offers a newer page than the application package's
// (the packaged page under a higher version), and the service hands out its zip archive, so a
// client's update of its page runs against the loopback world.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "peers/world/WorldAreas.h"
#include "peers/world/ZipArchive.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

namespace peers {

namespace {

namespace fs = std::filesystem;

constexpr char kArchivePath[] = "/chatpage/ChatPannelHTML.zip";
// One step above the packaged page's "1.0".
constexpr char kOfferedVersion[] = "1.1";
constexpr char kOfferedVersionFile[] = "1.1:loopback update";

std::string pageFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The packaged page as an update archive holds it (content at the top level), with the offered
// version in its version file; "" when the package has no page.
std::string offeredArchive() {
  const fs::path page = platform::Bundle::mainBundle().resourcePath() / "ChatPannelHTML";
  std::error_code ec;
  if (!fs::is_directory(page, ec)) return {};
  std::vector<std::pair<std::string, std::string>> entries = {{"version.dat", kOfferedVersionFile}};
  for (auto it = fs::recursive_directory_iterator(page, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto relative = fs::relative(it->path(), page, ec).generic_string();
    if (!it->is_regular_file(ec) || relative == "version.dat") continue;
    entries.emplace_back(relative, pageFileBytes(it->path()));
  }
  return world::zipArchiveOf(entries);
}

}  // namespace

void installChatPageRoutes(WorldContext& context) {
  auto archive = std::make_shared<const std::string>(offeredArchive());
  if (archive->empty()) {
    platform::Log::warn("loopback world: no chat board page to offer");
    return;
  }
  context.http.setHandler(kArchivePath, [archive](const HttpServicePeer::Seen&) {
    HttpServicePeer::Reply reply;
    reply.contentType = "application/zip";
    reply.body = *archive;
    return reply;
  });
  context.http.setInitValues({{"web_ver", kOfferedVersion},
                              {"web_down_url", context.http.baseUrl() + kArchivePath},
                              {"web_params", "skin=loopback"}});
}

}  // namespace peers
