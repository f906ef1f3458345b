/*
 * Builds zip archives for tests by describing the entries as a JSON array and piping it to a
 * Python script that gets the output path as its argument. zipBytes has makeZip write into a
 * TempDir of its own and reads the file back before that folder goes.
 */
#include "support/ZipFixture.h"

#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace testsupport {

bool makeZip(const std::filesystem::path& out, const std::vector<ZipEntrySpec>& entries) {
  // JSON by hand: the support library links no JSON library; bytes travel as hex.
  std::string json = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    std::string name;
    for (const char c : e.name) {
      // A bare quote would end the JSON string early, so a"b travels as a\"b.
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    if (i) json += ",";
    json += "{\"name\":\"" + name + "\",\"hex\":\"" + toHex(e.bytes.data(), e.bytes.size()) + "\"";
    if (e.deflate) json += ",\"deflate\":true";
    if (e.symlink) json += ",\"symlink\":true";
    // Zero is a claim too and is sent; a negative value leaves the key out.
    if (e.sizeClaim >= 0) json += ",\"size_claim\":" + std::to_string(e.sizeClaim);
    if (e.flipCrc) json += ",\"flip_crc\":true";
    json += "}";
  }
  json += "]";
  return runPython("foundation/make_zip.py", {out.string()}, json).exitCode == 0;
}

std::string zipBytes(const std::vector<ZipEntrySpec>& entries) {
  TempDir dir;
  const auto path = dir.path() / "fixture.zip";
  if (!makeZip(path, entries)) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace testsupport
