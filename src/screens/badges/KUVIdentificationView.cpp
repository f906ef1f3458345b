/*
 * Turns a user's record into identity badges and lays them out as a grid of touchable pictures.
 * initWithType runs the steps in their needed order: build the list, sort it, then draw it and
 * size the grid. A touch travels from the badge view to the grid and on to the host. Both links
 * are weak, so a badge does not keep its grid alive, nor the grid its host, and a touch is dropped
 * when the receiver is gone.
 */
#include "screens/badges/KUVIdentificationView.h"

#include <cmath>

#include "dataservice/UserItem.h"
#include "platform/MainThread.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {

// Levels of the vests, never drawn.
constexpr int32_t kFirstVestLevel = 21;
// Level 21 is 美女马甲, and 22 to 24 are 情侣马甲 for a loverType of 0 to 2. Any badge given a level in
// this range drops out of the grid.
constexpr int32_t kLastVestLevel = 24;
// The first row leaves two pitches free at its left.
constexpr double kRowStartX = 7;
constexpr int kFirstRowFreePitches = 2;
constexpr double kTopY = 2;

// The level does two jobs: it is the sort key, and drawViews uses it to leave badges out. ident_id
// and description stay empty.
KUVIdentificationItem badge(const char* name, int32_t level, bool open, const std::string& picture) {
  KUVIdentificationItem item;
  item.ident_name = name;
  item.level = level;
  item.open = open;
  item.ident_url = picture;
  return item;
}

// For example, "yellowVIP" with open true gives "personal_ident_yellowVIP_on@2x".
std::string lit(const std::string& stem, bool open) { return "personal_ident_" + stem + (open ? "_on@2x" : "_off@2x"); }

}  // namespace

std::shared_ptr<KUVIdentificationItemView> KUVIdentificationItemView::initWithFrame(const ui::Rect& frame,
                                                                                    KUVIdentificationItem item) {
  auto view = std::make_shared<KUVIdentificationItemView>(std::move(item));
  view->setFrame(frame);
  view->setBackgroundColor(ui::Color::clear());
  auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.width(), frame.height()});
  image->setTag(kImageTag);
  // Read from the view's own item, because the parameter was moved from above.
  image->setImage(ui::Image::named(view->item_.ident_url));
  view->addSubview(image);
  return view;
}

void KUVIdentificationItemView::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {}
void KUVIdentificationItemView::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) { select(); }
void KUVIdentificationItemView::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  select();
}

void KUVIdentificationItemView::select() {
  if (const auto delegate = delegate_.lock()) delegate->didSelectIdentificationItemView(*this);
}

// A badge the user does not hold is still listed, with its grey picture; only a nobility outside 0
// to 6 adds no entry. The list therefore has eight or nine badges, of which at most seven are
// drawn.
std::vector<KUVIdentificationItem> KUVIdentificationView::badgesFor(const UserItem& user) {
  std::vector<KUVIdentificationItem> list;
  list.reserve(10);
  // Nobility: one badge for the grade (1 baron … 6 king), none outside 0 … 6.
  static const char* const kNobleNames[] = {"男爵", "子爵", "伯爵", "侯爵", "公爵", "国王"};
  static const char* const kNobleStems[] = {"baron", "viscount", "earl", "marquis", "duke", "king"};
  if (user.nobility == 0) {
    list.push_back(badge("贵族等级", 0, false, "personal_ident_noble_none@2x"));
  } else if (user.nobility >= 1 && user.nobility <= 6) {
    const int grade = user.nobility;
    // The level runs against the grade so that higher ranks sort first: grade 1 gets level 6 and
    // grade 6 gets level 1.
    list.push_back(badge(kNobleNames[grade - 1], 7 - grade, true,
                         std::string("personal_ident_") + kNobleStems[grade - 1] + "_on@2x"));
  }
  static const char* const kDiamondWords[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const int64_t red = user.redDiamondLevel;
  // The range check guards the word table; a value outside 1 to 9 takes the grey badge.
  if (red >= 1 && red <= 9) {
    // Lit levels run from 8 to 16, between the grey badge's 7 and the 17 of the next badge. A
    // value of 3 gives level 10 and the picture word "three".
    list.push_back(badge("红钻会员", static_cast<int32_t>(7 + red), true,
                         std::string("personal_ident_redDiamond_") + kDiamondWords[red - 1] + "_on@2x"));
  } else {
    list.push_back(badge("红钻会员", 7, false, "personal_ident_redDiamond_off@2x"));
  }
  list.push_back(badge("黄色vip", 17, user.yellowDiamondLevel > 0, lit("yellowVIP", user.yellowDiamondLevel > 0)));
  list.push_back(badge("紫金之星", 18, user.isPurpleStar, lit("purpleStar", user.isPurpleStar)));
  list.push_back(badge("红人之星", 19, user.isCelebrityStar, lit("popularStar", user.isCelebrityStar)));
  list.push_back(badge("名人之星", 20, user.isFamousStar, lit("celebrityStar", user.isFamousStar)));
  list.push_back(badge("美女马甲", 21, user.isGirlSockpuppet, lit("beautyVest", user.isGirlSockpuppet)));
  const char* lovers = user.loverType == 1   ? "personal_ident_sweetHearts_male_on@2x"
                       : user.loverType == 2 ? "personal_ident_sweetHearts_female_on@2x"
                                             : "personal_ident_sweetHearts_off@2x";
  list.push_back(badge("情侣马甲", 22 + user.loverType, user.loverType != 0, lovers));
  list.push_back(badge("KuvKuv代理", 25, user.isSaler, lit("kuvkuvProxy", user.isSaler)));
  return list;
}

// Lit badges come before grey ones whatever their levels: lit 17, grey 7, lit 5, grey 1 becomes
// lit 5, lit 17, grey 1, grey 7.
std::vector<KUVIdentificationItem> KUVIdentificationView::sortArray(const std::vector<KUVIdentificationItem>& list) {
  // Insertion by level within each group keeps equal levels in their order.
  const auto insertByLevel = [](std::vector<KUVIdentificationItem>& group, const KUVIdentificationItem& item) {
    auto at = group.begin();
    while (at != group.end() && at->level <= item.level) ++at;
    group.insert(at, item);
  };
  std::vector<KUVIdentificationItem> litBadges;
  std::vector<KUVIdentificationItem> greyBadges;
  for (const auto& item : list) insertByLevel(item.open ? litBadges : greyBadges, item);
  litBadges.insert(litBadges.end(), greyBadges.begin(), greyBadges.end());
  return litBadges;
}

std::shared_ptr<KUVIdentificationView> KUVIdentificationView::initWithType(
    int32_t type, const std::shared_ptr<const UserItem>& user) {
  KUV_ASSERT_MAIN_THREAD();
  if (!user) return nullptr;
  // The grid must be owned by a shared pointer before drawViews runs, since that calls
  // shared_from_this.
  auto grid = std::make_shared<KUVIdentificationView>();
  grid->setBackgroundColor(ui::Color::clear());
  grid->type_ = type;
  grid->list_ = sortArray(badgesFor(*user));
  grid->drawViews();
  return grid;
}

// Needs list_ filled and sorted, and is meant to run once per grid: it adds badge views without
// removing earlier ones.
void KUVIdentificationView::drawViews() {
  std::vector<KUVIdentificationItem> drawn;
  for (const auto& item : list_) {
    if (item.level < kFirstVestLevel || item.level > kLastVestLevel) drawn.push_back(item);
  }
  const double pitch = kBadgeSize + kGap;
  // 300 / 24 = 12.5, cut to 12 whole badges in a row.
  const int perRow = static_cast<int>(kGridWidth / pitch);
  const int count = static_cast<int>(drawn.size());
  // The two free places count as taken: 10 badges give 12 / 12 = 1 row, 11 give 13 / 12, rounded
  // up to 2. With no badge this is still 1, while the height below stays 0.
  lineNumber_ = static_cast<int32_t>(std::ceil(static_cast<double>(count + kFirstRowFreePitches) / perRow));
  const auto self = std::static_pointer_cast<KUVIdentificationView>(shared_from_this());
  double height = 0;
  int index = 0;
  for (int row = 0; row < lineNumber_ && index < count; ++row) {
    const double y = kTopY + (kBadgeSize + kGap / 2) * row;
    const int slots = row == 0 ? perRow - kFirstRowFreePitches : perRow;
    double x = kRowStartX + (row == 0 ? kFirstRowFreePitches * pitch : 0);
    // index runs on across the rows while i counts the places of this row, so the last row may end
    // early.
    for (int i = 0; i < slots && index < count; ++i, ++index, x += pitch) {
      auto view = KUVIdentificationItemView::initWithFrame({x, y, kBadgeSize, kBadgeSize}, drawn[index]);
      view->setDelegate(self);
      addSubview(view);
    }
    // The last row drawn decides the height: 2 + 20 + 4 = 26 for one row, 24 + 20 + 4 = 48 for
    // two.
    height = y + kBadgeSize + kGap;
  }
  // Only the size is replaced, so an origin already set is kept.
  ui::Rect frame = this->frame();
  frame.size = {kGridWidth, height};
  setFrame(frame);
}

std::vector<std::shared_ptr<KUVIdentificationItemView>> KUVIdentificationView::badgeViews() const {
  std::vector<std::shared_ptr<KUVIdentificationItemView>> views;
  for (const auto& v : subviews()) {
    if (auto badgeView = std::dynamic_pointer_cast<KUVIdentificationItemView>(v)) views.push_back(badgeView);
  }
  return views;
}

void KUVIdentificationView::didSelectIdentificationItemView(KUVIdentificationItemView& view) {
  if (const auto delegate = delegate_.lock()) delegate->identificationView(*this, view);
}
