#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

class KuvRedDemondsListViewCell;

class KuvRedDemondsListViewCellDelegate {
 public:
  virtual ~KuvRedDemondsListViewCellDelegate() = default;
  virtual void clickKuvRedDemondsListViewCellWithItem(const RechargeRedDiamondsItem& /*item*/, int32_t /*index*/) {}
};

class KuvRedDemondsListViewDelegate {
 public:
  virtual ~KuvRedDemondsListViewDelegate() = default;
  virtual void selectKuvRedDemondsListWithItem(const RechargeRedDiamondsItem& /*item*/) {}
};

// One row of the red-diamond packages: the choice mark, the duration, the price "%@元" and the
// description "(%@)" in grey. A tap tells the list, then marks the row chosen.
class KuvRedDemondsListViewCell : public platform::ui::View {
 public:
  static constexpr double kRowHeight = 35;
  static std::shared_ptr<KuvRedDemondsListViewCell> initWithFrame(const platform::ui::Rect& frame,
                                                                  RechargeRedDiamondsItem item, int32_t index);
  KuvRedDemondsListViewCell(RechargeRedDiamondsItem item, int32_t index)
      : currentItem_(std::move(item)), currentIndex_(index) {}
  std::string className() const override { return "KuvRedDemondsListViewCell"; }

  void setSelectState(bool chosen);
  [[nodiscard]] bool isChosen() const { return chosen_; }
  [[nodiscard]] const RechargeRedDiamondsItem& currentItem() const { return currentItem_; }
  void setDelegate(std::weak_ptr<KuvRedDemondsListViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void tap();
  void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

 private:
  RechargeRedDiamondsItem currentItem_;
  int32_t currentIndex_ = 0;
  bool chosen_ = false;
  std::weak_ptr<KuvRedDemondsListViewCellDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> markImgView_;
};

// The red-diamond packages, one 35 pt row per package (tagged 100 + index), 200 pt wide. The
// first row is chosen and reported as soon as the list is made.
class KuvRedDemondsListView : public platform::ui::View, public KuvRedDemondsListViewCellDelegate {
 public:
  static constexpr int kRowTagBase = 100;
  static constexpr double kWidth = 200;
  static std::shared_ptr<KuvRedDemondsListView> initWithCoordinate(double x, double y,
                                                                   std::vector<RechargeRedDiamondsItem> list,
                                                                   std::weak_ptr<KuvRedDemondsListViewDelegate> target);
  std::string className() const override { return "KuvRedDemondsListView"; }

  [[nodiscard]] int32_t currrentIndex() const { return currrentIndex_; }
  [[nodiscard]] std::shared_ptr<KuvRedDemondsListViewCell> row(int32_t index);
  void clickKuvRedDemondsListViewCellWithItem(const RechargeRedDiamondsItem& item, int32_t index) override;

 private:
  std::vector<RechargeRedDiamondsItem> listDataArray_;
  int32_t currrentIndex_ = 0;
  std::weak_ptr<KuvRedDemondsListViewDelegate> delegate_;
};
