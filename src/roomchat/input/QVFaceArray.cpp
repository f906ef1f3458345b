/*
 * Builds the emoticon table from a first id and a count, and looks codes up in it. Each entry's
 * code, picture names and picture paths are derived from its id, so index i always belongs to id
 * 20000 + i. A picture absent from the bundle leaves an empty path but keeps its entry, so the
 * indices don't shift.
 */
#include "roomchat/input/QVFaceArray.h"

#include <algorithm>

#include "platform/Bundle.h"

const QVFaceArray& QVFaceArray::localFaceArray() {
  static const QVFaceArray table;  // a thread-safe once-only build
  return table;
}

QVFaceArray::QVFaceArray() {
  const auto& bundle = platform::Bundle::mainBundle();
  auto pathOf = [&](const std::string& name) {
    const auto path = bundle.pathForResource(name, "png");
    return path ? path->string() : std::string();
  };
  for (uint64_t i = 0; i < kFaceCount; ++i) {
    QVFaceItem item;
    item.faceID = std::to_string(kFirstFaceId + i);
    item.faceName = "[emid:" + item.faceID + "]";
    item.normalFaceFileName = item.faceID + "@2x";
    item.highlightFaceFileName = item.faceID + "_highlight@2x";
    item.faceUrlNormal = pathOf(*item.normalFaceFileName);
    item.faceUrlHighLight = pathOf(*item.highlightFaceFileName);
    faceArray_.push_back(std::move(item));
  }
  // The first length serves for all faces, since every id from 20000 to 20079 has five digits: 6 +
  // 5 + 1 = 12.
  if (!faceArray_.empty()) faceCodeLength_ = faceArray_.front().faceName.size();
}

bool QVFaceArray::isValidFaceCode(std::string_view text) const {
  return std::any_of(faceArray_.begin(), faceArray_.end(),
                     [&](const QVFaceItem& item) { return item.faceName == text; });
}
