#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class UserItem;
class KUVIdentificationItemView;
class KUVIdentificationView;

// One identity badge of a user: its name (the tip bubble's text), whether the user holds it
// (lit picture), its sort level and its picture's resource name.
struct KUVIdentificationItem {
  std::string ident_id;
  std::string ident_name;
  bool open = false;
  int32_t level = -1;
  std::string ident_url;
  std::string description;
  friend bool operator==(const KUVIdentificationItem&, const KUVIdentificationItem&) = default;
};

// A badge view tells its grid as soon as a touch on it ends or is cancelled.
class KUVIdentificationItemViewDelegate {
 public:
  virtual ~KUVIdentificationItemViewDelegate() = default;
  virtual void didSelectIdentificationItemView(KUVIdentificationItemView& /*view*/) {}
};

// The grid tells its host which badge was tapped.
class KUVIdentificationViewDelegate {
 public:
  virtual ~KUVIdentificationViewDelegate() = default;
  virtual void identificationView(KUVIdentificationView& /*grid*/, KUVIdentificationItemView& /*badge*/) {}
};

// One badge: its picture (an image view tagged 160 that fills it; empty when the picture is
// missing) over a clear background.
class KUVIdentificationItemView : public platform::ui::View {
 public:
  static constexpr int kImageTag = 160;
  static std::shared_ptr<KUVIdentificationItemView> initWithFrame(const platform::ui::Rect& frame,
                                                                  KUVIdentificationItem item);
  explicit KUVIdentificationItemView(KUVIdentificationItem item) : item_(std::move(item)) {}
  std::string className() const override { return "KUVIdentificationItemView"; }

  [[nodiscard]] const KUVIdentificationItem& item() const { return item_; }
  void setDelegate(std::weak_ptr<KUVIdentificationItemViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
  void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
  void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

 private:
  void select();
  KUVIdentificationItem item_;
  std::weak_ptr<KUVIdentificationItemViewDelegate> delegate_;
};

// A user's identities as a grid of 20 x 20 badges, 24 pt apart: lit badges first, then grey ones,
// each group by ascending level; the two vests are listed but never drawn. The first row holds
// ten badges from x 55, later rows twelve from x 7; rows are 22 pt apart from y 2. The grid is
// 300 wide and as high as its rows (0 with no badge). Main thread only.
class KUVIdentificationView : public platform::ui::View, public KUVIdentificationItemViewDelegate {
 public:
  static constexpr double kBadgeSize = 20;
  static constexpr double kGap = 4;
  static constexpr double kGridWidth = 300;

  // Null for a null user. Every host passes type 1.
  static std::shared_ptr<KUVIdentificationView> initWithType(int32_t type, const std::shared_ptr<const UserItem>& user);
  KUVIdentificationView() = default;
  std::string className() const override { return "KUVIdentificationView"; }

  // The badges of a user, in the order they are built (nobility, red diamond, yellow VIP, the
  // three stars, the two vests, the agent), and sorted: lit by level, then grey by level.
  static std::vector<KUVIdentificationItem> badgesFor(const UserItem& user);
  static std::vector<KUVIdentificationItem> sortArray(const std::vector<KUVIdentificationItem>& list);

  [[nodiscard]] int32_t type() const { return type_; }
  [[nodiscard]] const std::vector<KUVIdentificationItem>& list() const { return list_; }
  [[nodiscard]] int32_t lineNumber() const { return lineNumber_; }
  // The badge views drawn, in order.
  [[nodiscard]] std::vector<std::shared_ptr<KUVIdentificationItemView>> badgeViews() const;
  void setDelegate(std::weak_ptr<KUVIdentificationViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void didSelectIdentificationItemView(KUVIdentificationItemView& view) override;

 private:
  void drawViews();
  int32_t type_ = 1;
  std::vector<KUVIdentificationItem> list_;
  int32_t lineNumber_ = 0;
  std::weak_ptr<KUVIdentificationViewDelegate> delegate_;
};
