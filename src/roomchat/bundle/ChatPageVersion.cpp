/*
 * Reads a page folder's version and turns it into a number for comparing; failures come back as
 * texts too, so a missing file (0) or an unreadable one (-1) ranks below any positive version.
 */
#include "roomchat/bundle/ChatPageVersion.h"

#include <fstream>
#include <iterator>

#include "foundation/CLocaleNumbers.h"
#include "foundation/Utf8.h"

namespace chat_page {

namespace {
// A version file is a line of text; anything longer is no version file.
constexpr std::streamsize kMaxVersionFileBytes = 4096;
}  // namespace

std::string versionText(const std::filesystem::path& folder) {
  const auto path = folder / kVersionFile;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "0";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "-1";
  // Room for one byte over the limit: a file of 4096 bytes passes, while a longer one fills 4097
  // and is refused without being read to its end.
  std::string text(static_cast<size_t>(kMaxVersionFileBytes) + 1, '\0');
  in.read(text.data(), kMaxVersionFileBytes + 1);
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad() || text.size() > static_cast<size_t>(kMaxVersionFileBytes) || !utf8::isValid(text)) return "-1";
  const auto colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(0, colon);
}

double versionNumber(std::string_view text) { return clocale::leadingDouble(text); }

}  // namespace chat_page
