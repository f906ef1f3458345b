#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gifts/animation/GiftXMLPaserHelper.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

// Told once per finished play.
class PuzzlePlayCompletedDelegate {
 public:
  virtual ~PuzzlePlayCompletedDelegate() = default;
  virtual void puzzlePlayCompletedDelegate() = 0;
};

// An ordinary gift sent in one of the counts that have a shape, drawn with the gift itself: stars
// light up one after another along the shape's points (shape files "QVAnimationXML.bundle/
// x99.xml" … "x9999.xml" of the application package), each star turns into a small picture of
// the gift a moment after it lit, and when the last picture shows, the whole stage fades away in
// 3 s. "x999" ends with a "Forever" picture, "x9999" with the four characters 天 长 地 久.
//
// A count without a shape fades its empty stage for 3 s; a shape file that is missing, not
// well-formed or without points ends the play at once (on a later turn). Ignores touches.
// Main thread only: the shape is read when the play starts, every step is a delayed call or an
// animation of the main loop.
class PuzzlePlayView : public platform::ui::View, public GiftXMLPaserHelperDelegate {
 public:
  static constexpr double kStarSize = 15;
  static constexpr double kStarGrownSize = 30;
  static constexpr double kGiftSize = 15;
  static constexpr double kGiftGrownScale = 1.2;
  static constexpr double kStarFadeSeconds = 0.05;
  static constexpr double kFadeSeconds = 3.0;
  static constexpr double kTailStepSeconds = 0.06;
  static constexpr int kStarTagBase = 100;
  // The last points of "x9999" that carry the characters (and the one before them).
  static constexpr int kTailPoints = 5;

  explicit PuzzlePlayView(const platform::ui::Rect& frame);
  std::string className() const override { return "PuzzlePlayView"; }

  void setDelegate(std::weak_ptr<PuzzlePlayCompletedDelegate> delegate) { delegate_ = std::move(delegate); }
  void playPuzzleAnimationWithPath(const std::string& path, int giftCount);

  // "x99" for 33, 66 and 99, "x188" … "x9999"; nothing for any other count.
  static std::optional<std::string> shapeNameForCount(int count);
  // The steps of a play of `points` points of `shape`: removal delay E = n × 0.006 s, star
  // step I and gift step G.
  static double removalDelayFor(std::size_t points);
  static double starStepFor(const std::string& shape);
  static double giftStepFor(const std::string& shape);

  // The stage of the play under way (tests, snapshots); null when idle.
  const std::shared_ptr<platform::ui::View>& puzzleView() const { return puzzleView_; }
  const std::optional<std::string>& xmlString() const { return xmlString_; }
  const std::vector<PuzzleGift>& puzzleGiftPointsData() const { return puzzleGiftPointsData_; }

  // GiftXMLPaserHelperDelegate
  void paseXMLFinish() override;

 private:
  std::shared_ptr<PuzzlePlayView> self();
  void displayStarsWithIndex(int i);
  void removeStarWithTag(int tag);
  void displaySingleGiftAfterRemoveStar(int i);
  void singleGiftAnima(int id, platform::ui::Point point);
  void stopPuzzleAnimation();
  void endAtOnce();
  void finish();
  void after(double seconds, const char* name, std::function<void(PuzzlePlayView&)> step);
  int points() const { return static_cast<int>(puzzleGiftPointsData_.size()); }

  std::unique_ptr<GiftXMLPaserHelper> xmlPaserHelper_;
  std::shared_ptr<platform::ui::View> puzzleView_;
  std::string puzzleFilePath_;
  platform::ui::ImageRef giftImage_;
  std::optional<std::string> xmlString_;
  std::vector<PuzzleGift> puzzleGiftPointsData_;
  std::weak_ptr<PuzzlePlayCompletedDelegate> delegate_;
};
