#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/HorizontalPager.h"
#include "platform/ui/View.h"
#include "roomchat/input/QVFaceView.h"
#include "screens/PageControl.h"

// The emoticon board under the chat input bar: the faces of the table on pages side by side
// (paging sideways), a page indicator, and a delete key after the last face of every page.
// Page p holds faces 27·p up to 27·(p+1) (to the end of the table on the last page); face k of
// a page sits in slot k of 4 rows × 7 keys, the delete key in the slot after the last face.
// Main thread only.
class QVFaceBoard : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  // Key geometry in a page, in points.
  static constexpr double kKeyLeft = 7;
  static constexpr double kKeyTop = 4;
  static constexpr double kKeyPitchX = 44;
  static constexpr double kKeyPitchY = 48;
  static constexpr double kKeyWidth = 40;
  static constexpr double kKeyHeight = 44;
  static constexpr double kDeleteKeyWidth = 27;
  static constexpr double kDeleteKeyHeight = 22;
  // The page indicator: 20 points high, 194 points down the board.
  static constexpr double kIndicatorTop = 194;
  static constexpr double kIndicatorHeight = 20;

  // Fills `frame` (the panel's face background); `keys` hears the face keys, `onDelete` the
  // delete key.
  static std::shared_ptr<QVFaceBoard> make(const platform::ui::Rect& frame,
                                           const std::weak_ptr<QVFaceViewDelegate>& keys,
                                           std::function<void()> onDelete);
  explicit QVFaceBoard(const platform::ui::Rect& frame);

  std::string className() const override { return "QVFaceBoard"; }

  // The frame of slot k (0 … 27) of a page.
  [[nodiscard]] static platform::ui::Rect slotFrame(uint64_t slot);

  [[nodiscard]] int numberOfPages() const { return pager_->numberOfPages(); }
  [[nodiscard]] const std::shared_ptr<platform::ui::HorizontalPager>& pager() const { return pager_; }
  [[nodiscard]] const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
  // The face keys and the delete key of page p.
  [[nodiscard]] const std::vector<std::shared_ptr<QVFaceView>>& faceViews(int page) const {
    return pages_.at(page).faces;
  }
  [[nodiscard]] const std::shared_ptr<platform::ui::Button>& deleteKey(int page) const {
    return pages_.at(page).deleteKey;
  }
  // Shows page p, animated (the indicator's page change).
  void showPage(int page, bool animated);

  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;
  void onClickedDeleteFaceButton(platform::ui::Control& sender);

 private:
  struct Page {
    std::shared_ptr<platform::ui::View> view;
    std::vector<std::shared_ptr<QVFaceView>> faces;
    std::shared_ptr<platform::ui::Button> deleteKey;
  };
  void buildPage(int page, const std::weak_ptr<QVFaceViewDelegate>& keys);
  void followPager();

  std::shared_ptr<platform::ui::HorizontalPager> pager_;
  std::shared_ptr<PageControl> pageControl_;
  std::vector<Page> pages_;
  std::function<void()> onDelete_;
};
