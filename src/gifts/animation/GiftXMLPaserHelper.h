#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphics.h"

// One point of a puzzle shape, in the stage's coordinates.
struct PuzzleGift {
  platform::ui::Point point;

  // From a "point" element's attributes "x" and "y" and the offsets of the "points" before it:
  // (x + leftWidth, y - topHeight); a missing or non-numeric attribute reads as 0.
  static PuzzleGift puzzleGiftWithDict(std::optional<std::string_view> x, std::optional<std::string_view> y,
                                       platform::ui::Size bounderSize);
};

class GiftXMLPaserHelperDelegate {
 public:
  virtual ~GiftXMLPaserHelperDelegate() = default;
  virtual void paseXMLFinish() {}
};

// Reads a puzzle shape file with libxml2's streaming reader: only start elements named "points"
// (attributes "leftWidth", "topHeight": the offsets of the points that follow) and "point"
// (attributes "x", "y") count, in document order; everything else is skipped. No network, no
// external entities, no entity expansion. Main thread only.
class GiftXMLPaserHelper {
 public:
  // A shape has a few hundred points at most; a larger file is no shape file.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  static constexpr std::size_t kMaxPoints = 4000;

  void setDelegate(GiftXMLPaserHelperDelegate* delegate) { delegate_ = delegate; }
  // Reads the file and parses it; false (and no delegate call) when it is missing, too large or
  // not well-formed. The delegate hears paseXMLFinish at the document's end.
  bool paseXMLFileWithPath(const std::string& path);
  bool paseXML(std::string_view data);
  [[nodiscard]] const std::vector<PuzzleGift>& modellingPointsData() const { return pointsData_; }

 private:
  std::vector<PuzzleGift> pointsData_;
  platform::ui::Size bounderSize_;
  GiftXMLPaserHelperDelegate* delegate_ = nullptr;
};
