#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "screens/QVSlideSwitchViewDelegate.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

// A tab strip over a lazily paged area of child screens. The strip holds one equal-width
// button per title (tag kFirstTabTag + index), the gap pictures between them and a 4-point
// selection bar at its top edge; the page area below asks the delegate for a page's screen
// when the page is first needed and keeps every screen it got for the view's life.
//
// Set the titles, pictures, colours and the delegate, then buildUI() once. A tap on a tab
// moves the bar in 0.25 s, shows its page 0.08 s later and then tells didselectSameTab;
// setCurrentIndex / loadTopButtonStateWithIndex (and a drag of the page area, for an owner
// that turns its scrolling on) tell didselectTab. Main thread only.
class QVSlideSwitchView : public platform::ui::View,
                          public platform::ui::ScrollViewDelegate,
                          public platform::ui::LazyScrollViewDelegate {
 public:
  static constexpr int kFirstTabTag = 2000;
  static constexpr double kDefaultTopScrollHeight = 44;
  static constexpr double kDefaultTitleFontSize = 17;
  static constexpr double kShadowHeight = 4;
  static constexpr double kSelectionSeconds = 0.25;
  static constexpr double kShowPageDelaySeconds = 0.08;

  static std::shared_ptr<QVSlideSwitchView> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class QVSlideSwitchView;
    Key() = default;
  };
  QVSlideSwitchView(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "QVSlideSwitchView"; }

  // Opaque colour of a hexadecimal "RRGGBB" text (an optional 0x first); none or no digits:
  // black.
  static platform::ui::Color colorFromHexRGB(const std::optional<std::string>& text);

  // ---- Configuration, before buildUI ------------------------------------------------------
  void setTitleArray(std::vector<std::string> titles) { titleArray_ = std::move(titles); }
  const std::vector<std::string>& titleArray() const { return titleArray_; }
  void setTabItemNormalColor(platform::ui::Color color) { tabItemNormalColor_ = color; }
  void setTabItemSelectedColor(platform::ui::Color color) { tabItemSelectedColor_ = color; }
  void setTabItemNormalBackgroundImage(platform::ui::ImageRef image) {
    tabItemNormalBackgroundImage_ = std::move(image);
  }
  void setTabItemSelectedBackgroundImage(platform::ui::ImageRef image) {
    tabItemSelectedBackgroundImage_ = std::move(image);
  }
  void setTabItemGapImage(platform::ui::ImageRef image) { tabItemGapImage_ = std::move(image); }
  platform::ui::ImageRef shadowImage() const { return shadowImage_; }
  void setShadowImage(platform::ui::ImageRef image) { shadowImage_ = std::move(image); }
  double titleFontSize() const { return titleFontSize_; }
  void setTitleFontSize(double size) { titleFontSize_ = size; }
  void setSlideSwitchViewDelegate(std::weak_ptr<QVSlideSwitchViewDelegate> delegate) {
    slideSwitchViewDelegate_ = std::move(delegate);
  }
  std::shared_ptr<QVSlideSwitchViewDelegate> slideSwitchViewDelegate() const { return slideSwitchViewDelegate_.lock(); }

  double topScrollHeight() const { return topScrollHeight_; }
  // Re-frames the strip and the page area; the background keeps its frame.
  void setTopScrollHeight(double height);
  // After the last page comes the first.
  void setEnableCircularScroll(bool circular);

  // ---- Building and selecting -------------------------------------------------------------
  // Asks the delegate for the page count and makes the tabs. Once.
  void buildUI();
  bool isBuildUI() const { return isBuildUI_; }
  // Shows the page at once and selects its tab (bar animated); nothing for an index that is
  // not a page.
  void setCurrentIndex(std::size_t index);
  // Selects the tab of `index` and shows its page, as a scroll to it would.
  void loadTopButtonStateWithIndex(std::size_t index, bool animated);
  void setButtonTitleWithIndex(std::size_t index, const std::string& title);
  // The tab button of `index`, once built.
  std::shared_ptr<platform::ui::Button> tabButton(std::size_t index) const;

  int userSelectedChannelID() const { return userSelectedChannelID_; }
  int scrollViewSelectedChannelID() const { return scrollViewSelectedChannelID_; }
  void setScrollViewSelectedChannelID(int id) { scrollViewSelectedChannelID_ = id; }

  const std::shared_ptr<platform::ui::LazyScrollView>& rootScrollView() const { return rootScrollView_; }
  const std::shared_ptr<platform::ui::ScrollView>& topScrollView() const { return topScrollView_; }
  const std::shared_ptr<platform::ui::ImageView>& topBackgroundView() const { return topBackgroundView_; }
  // The selection bar (null before buildUI).
  const std::shared_ptr<platform::ui::ImageView>& shadowImageView() const { return shadowImageView_; }

  // ---- Events ------------------------------------------------------------------------------
  // A tap on a tab button (its touch-up-inside action).
  void selectNameButton(platform::ui::Button& sender);
  // The target of the page area's pan gesture.
  void scrollHandlePan(platform::ui::PanGestureRecognizer& pan);
  void lazyScrollViewDidEndDecelerating(platform::ui::LazyScrollView& view, std::size_t pageIndex) override;

 private:
  void initValues();
  void createNameButtons();
  std::shared_ptr<platform::ui::ViewController> controllerAtIndex(std::size_t index);
  void reselect(platform::ui::Button& button);
  void scrollViewSlideEvent(platform::ui::Button& button, bool animated);
  void moveShadowTo(const platform::ui::Button& button);
  void showPageGift(std::size_t index);
  std::shared_ptr<platform::ui::Button> buttonWithTag(int tag) const;

  std::shared_ptr<platform::ui::LazyScrollView> rootScrollView_;
  std::shared_ptr<platform::ui::ScrollView> topScrollView_;
  bool isBuildUI_ = false;
  int userSelectedChannelID_ = kFirstTabTag;
  std::shared_ptr<platform::ui::ImageView> shadowImageView_;
  platform::ui::ImageRef shadowImage_;
  platform::ui::Color tabItemNormalColor_ = platform::ui::Color::black();
  platform::ui::Color tabItemSelectedColor_ = platform::ui::Color::black();
  platform::ui::ImageRef tabItemNormalBackgroundImage_;
  platform::ui::ImageRef tabItemSelectedBackgroundImage_;
  std::weak_ptr<QVSlideSwitchViewDelegate> slideSwitchViewDelegate_;
  std::shared_ptr<platform::ui::ImageView> topBackgroundView_;
  int scrollViewSelectedChannelID_ = 0;
  platform::ui::ImageRef tabItemGapImage_;
  std::vector<std::string> titleArray_;
  double topScrollHeight_ = kDefaultTopScrollHeight;
  double titleFontSize_ = kDefaultTitleFontSize;
  // Every page screen handed to the page area, kept alive here.
  std::map<std::size_t, std::shared_ptr<platform::ui::ViewController>> giftPannelsDict_;
};
