/*
 * Turns a puzzle shape file into a list of stage points. The path version collects the file's
 * bytes up to the size limit and hands them to paseXML, which walks the document once. A "points"
 * element sets the offsets applied to the "point" elements after it, so their order matters. The
 * delegate is called only when the document ended well-formed, from inside paseXML and before it
 * returns, with the list complete.
 */
#include "gifts/animation/GiftXMLPaserHelper.h"

#include <libxml/xmlreader.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "foundation/CLocaleNumbers.h"

namespace {

struct ReaderCloser {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
// Strings handed out by libxml2 must go back through its own xmlFree, not delete.
struct XmlTextFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

double numberOf(std::optional<std::string_view> text) {
  if (!text) return 0;
  const double value = clocale::leadingDouble(*text);
  // NaN and infinity read as 0 too, just like a missing attribute.
  return std::isfinite(value) ? value : 0;
}

std::optional<std::string> attribute(xmlTextReader* reader, const char* name) {
  std::unique_ptr<xmlChar, XmlTextFree> value(xmlTextReaderGetAttribute(reader, BAD_CAST name));
  if (!value) return std::nullopt;
  // Copied, because the library's buffer is freed on return. An absent attribute gives nullopt, an
  // empty one an empty string.
  return std::string(reinterpret_cast<const char*>(value.get()));
}

}  // namespace

PuzzleGift PuzzleGift::puzzleGiftWithDict(std::optional<std::string_view> x, std::optional<std::string_view> y,
                                          platform::ui::Size bounderSize) {
  // With x "10", y "50" and offsets 20 and 5 the point is (30, 45).
  return PuzzleGift{{numberOf(x) + bounderSize.width, numberOf(y) - bounderSize.height}};
}

bool GiftXMLPaserHelper::paseXMLFileWithPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data;
  char chunk[4096];
  // The last, short read sets the stream's fail state but still delivers bytes, so gcount() must
  // be tested too. A file of 5000 bytes comes as 4096 and then 904.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.append(chunk, static_cast<size_t>(in.gcount()));
    if (data.size() > kMaxFileBytes) return false;
  }
  return paseXML(data);
}

bool GiftXMLPaserHelper::paseXML(std::string_view data) {
  pointsData_.clear();
  bounderSize_ = {};
  // This limit also keeps the size within the int that the reader takes.
  if (data.size() > kMaxFileBytes) return false;
  // XML_PARSE_NONET: nothing is fetched; without XML_PARSE_NOENT / DTDLOAD no entity is expanded
  // or loaded.
  std::unique_ptr<xmlTextReader, ReaderCloser> reader(
      xmlReaderForMemory(data.data(), static_cast<int>(data.size()), nullptr, nullptr, XML_PARSE_NONET));
  if (!reader) return false;
  // A broken file is reported by the answer, not on the terminal.
  xmlTextReaderSetStructuredErrorHandler(
      reader.get(), [](void* /*context*/, xmlErrorPtr /*error*/) {}, nullptr);
  int step = 0;
  while ((step = xmlTextReaderRead(reader.get())) == 1) {
    // Closing tags have another node type, so an element is counted once, at its start.
    if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT) continue;
    const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader.get()));
    if (!name) continue;
    const std::string_view element(name);
    if (element == "points") {
      // A later "points" element replaces the offsets for the points after it; those already
      // stored keep theirs.
      bounderSize_ = {numberOf(attribute(reader.get(), "leftWidth")), numberOf(attribute(reader.get(), "topHeight"))};
    } else if (element == "point") {
      if (pointsData_.size() >= kMaxPoints) return false;
      const auto x = attribute(reader.get(), "x");
      const auto y = attribute(reader.get(), "y");
      pointsData_.push_back(PuzzleGift::puzzleGiftWithDict(x, y, bounderSize_));
    }
  }
  // The reader answers 1 for a node, 0 at the document's end and -1 for an error, so anything but
  // 0 here means a broken file, and the points read so far are dropped.
  if (step != 0) {
    pointsData_.clear();
    return false;  // not well-formed: the document never ended
  }
  if (delegate_) delegate_->paseXMLFinish();
  return true;
}
