#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/QVActivityItem.h"
#include "dataservice/ResponseItem.h"
#include "screens/AsyncImageView.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVScrollView.h"

namespace platform::ui {
class Label;
}

// Shown right after a registration: the new KuvKuv number and its tip, the new users' banners
// (activity position "reg_success", qualified) in a carousel that appears with its first
// picture, and an enter control that opens the newbie-task screen when that activity applies or
// returns to where registration began (two screens popped from a room or the lottery, three
// from the login hub). Layout "RegisteredSuccessViewController". Main thread only.
class RegisteredSuccessViewController : public BaseUIViewController, public AsyncImageViewDownloadDelegate {
 public:
  static constexpr char kLayoutName[] = "RegisteredSuccessViewController";
  static constexpr int kCarouselTag = 12138;
  static constexpr int kFirstBannerTag = 10001;
  static constexpr double kBannerHeight = 150;
  static constexpr double kPageSeconds = 3.5;
  static constexpr double kMoveSeconds = 0.2;
  static constexpr char kNewbieActivityId[] = "3";

  static std::shared_ptr<RegisteredSuccessViewController> make(const std::string& account, const std::string& tips);
  RegisteredSuccessViewController(std::string account, std::string tips);
  ~RegisteredSuccessViewController() override;
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setPopViewLevel(int64_t level) { popViewLevel_ = level; }
  [[nodiscard]] int64_t popViewLevel() const { return popViewLevel_; }
  [[nodiscard]] const std::vector<QVActivityItem>& indexBannerItemArray() const { return indexBannerItemArray_; }
  [[nodiscard]] std::shared_ptr<QVScrollView> advertisementScrollView() const { return carousel_; }

  // Actions.
  void enterKuvKuvButton();
  void cancelAdvertisement();
  // A tapped banner.
  void bannerPopToViewControllerWithItem(const QVActivityItem& item);
  // The activity answer (also called by tests with a list of their own).
  void activitiesArrived(const std::vector<QVActivityItem>& list);

  void asyncImageViewLoadingFinish(AsyncImageView& view) override;
  void asyncImageViewLoadingFail(int32_t code, const std::string& url) override;

  std::shared_ptr<platform::ui::Label> accountTV;
  std::shared_ptr<platform::ui::Label> tipsTV;
  std::shared_ptr<platform::ui::View> contentView;

 private:
  void activitySucceeded(const ResponsePtr& response);
  void filterBanners();
  void buildCarousel();
  std::shared_ptr<QVScrollView> makeCarousel();
  void showBannerArea();
  void closeBannerArea(bool evenWithoutCarousel);
  void evaluateTaskConditions();
  void showNewTaskScreen();

  std::string userAccount_;
  std::string tips_;
  int64_t popViewLevel_ = 0;
  std::vector<QVActivityItem> bannerArray_;
  std::vector<QVActivityItem> indexBannerItemArray_;
  std::vector<std::string> bannerImageArray_;
  std::shared_ptr<QVScrollView> carousel_;
  std::vector<std::shared_ptr<platform::ui::View>> bannerViews_;  // the carousel's pages, in banner order
  std::shared_ptr<AsyncImageView> bannerImageView_;
};
