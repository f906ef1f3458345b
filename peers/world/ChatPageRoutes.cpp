// The chat board page area: the init answer offers a newer page than the application package's
// (the packaged page under a higher version), and the service hands out its zip archive, so a
// client's update of its page runs against the loopback world.
#include <minizip/zip.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "peers/world/WorldAreas.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

namespace peers {

namespace {

namespace fs = std::filesystem;

constexpr char kArchivePath[] = "/chatpage/ChatPannelHTML.zip";
// One step above the packaged page's "1.0".
constexpr char kOfferedVersion[] = "1.1";
constexpr char kOfferedVersionFile[] = "1.1:loopback update";

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool addEntry(zipFile zip, const std::string& name, const std::string& data) {
  zip_fileinfo info{};
  if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
    return false;
  }
  const bool written = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// The packaged page as an update archive holds it (content at the top level), with the offered
// version in its version file; "" when the package has no page.
std::string offeredArchive() {
  const fs::path page = platform::Bundle::mainBundle().resourcePath() / "ChatPannelHTML";
  std::error_code ec;
  if (!fs::is_directory(page, ec)) return {};
  std::string pattern = (fs::temp_directory_path(ec) / "kuv-chatpage-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  const fs::path file = pattern;
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  if (ok) ok = addEntry(zip, "version.dat", kOfferedVersionFile);
  for (auto it = fs::recursive_directory_iterator(page, ec); ok && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto relative = fs::relative(it->path(), page, ec).generic_string();
    if (!it->is_regular_file(ec) || relative == "version.dat") continue;
    ok = addEntry(zip, relative, readAll(it->path()));
  }
  if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK) ok = false;
  std::string archive = ok ? readAll(file) : std::string();
  fs::remove(file, ec);
  return archive;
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
