// Draws every base-screen widget to PNG files a person can open and look at. The folder is
// $KUV_PICTURE_DIR when set, else kuv_screens_pictures in the temporary folder; the test prints it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/FakeReachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/TouchInput.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "screens/KuvSegmentButton.h"
#include "screens/NoNetworkPage.h"
#include "screens/NoPasteTextField.h"
#include "screens/PageControl.h"
#include "screens/QVAttributedLabel.h"
#include "screens/QVLoadingView.h"
#include "screens/QVSlideSwitchView.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/SmartRefreshTableView.h"
#include "screens/WaitingAnimationView.h"
#include "support/TestSupport.h"
#include "support/screens/WebScreenTestSupport.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

std::filesystem::path pictureDir() { return testsupport::pictureDir("kuv_screens_pictures"); }

// Draws `view` at scale 2 on a white card and writes it; answers the picture drawn.
ui::ImageRef writePicture(ui::View& view, const std::string& name) {
  // At scale 2 one point is two pixels, so every pixel position read in the tests below is twice
  // the position in points.
  const auto picture = ui::renderView(view, 2);
  EXPECT_TRUE(picture);
  // EXPECT_TRUE does not leave the function, so a null picture has to be turned away here before
  // it is written.
  if (!picture) return nullptr;
  const auto path = pictureDir() / (name + ".png");
  EXPECT_TRUE(picture->writePNG(path)) << path;
  std::cout << "picture: " << path.string() << "\n";
  return picture;
}

// How many pixels carry ink (alpha and not the background).
int inkedPixels(const ui::Image& picture, ui::Color background) {
  int n = 0;
  for (int y = 0; y < picture.pixelHeight(); ++y) {
    for (int x = 0; x < picture.pixelWidth(); ++x) {
      const auto c = picture.pixelAt(x, y);
      // The comparison with the background is exact, so smoothed edges count as ink as well.
      // Pixels with an alpha of 0.2 or less are left out.
      if (c.a > 0.2 && c != background) ++n;
    }
  }
  return n;
}

// A card of the given size with a light background to hold one widget.
std::shared_ptr<ui::View> card(double width, double height) {
  // The grey must stay equal to `paper` in the tests; otherwise inkedPixels would count the whole
  // card as ink and its lower bounds would prove nothing.
  auto v = std::make_shared<ui::View>(ui::Rect{0, 0, width, height});
  v->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  return v;
}

// Adds nothing; it gives the test an object of the base screen, whose text bubble is drawn.
class ScreenWithBubble : public BaseUIViewController {};

TEST(WidgetPictures, EveryWidgetDrawsToAPicture) {
  ScreensTestEnvironment env;
  const ui::Color paper = ui::Color::rgb255(240, 240, 240);

  {
    // The holder is not in a window: the renderer draws a view tree directly, and the animation
    // runs on the loop all the same.
    const auto holder = card(120, 90);
    const auto waiting = WaitingAnimationView::withCenter({60, 45});
    holder->addSubview(waiting);
    waiting->startAnimating();
    // At six pictures a second 0.3 s is 1.8 frame times, so the second picture of the cycle is
    // drawn.
    env.loop.advance(seconds(0.3));
    const auto picture = writePicture(*holder, "WaitingAnimationView");
    // The ink limits here are low bounds: they show that the widget drew something of about the
    // right amount, and leave its exact look to the person who opens the file.
    EXPECT_GT(inkedPixels(*picture, paper), 2000);
  }
  {
    const auto holder = card(60, 60);
    const auto loading = QVLoadingView::withCenter({30, 30});
    holder->addSubview(loading);
    loading->startAnimating();
    // Half of a quarter turn, so the picture is drawn tilted by 45 degrees and the rotation can be
    // seen.
    env.loop.advance(seconds(0.12));
    EXPECT_GT(inkedPixels(*writePicture(*holder, "QVLoadingView"), paper), 300);
  }
  {
    const auto holder = card(160, 30);
    const auto dots = PageControl::withFrame({0, 0, 160, 30});
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    holder->addSubview(dots);
    // Five dots at an average of more than 100 pixels each.
    EXPECT_GT(inkedPixels(*writePicture(*holder, "PageControl"), paper), 5 * 100);
  }
  {
    const auto holder = card(240, 50);
    const auto label = std::make_shared<QVAttributedLabel>(ui::Rect{10, 10, 220, 30});
    label->setFont(ui::Font::systemFont(15));
    ui::AttributedString text("搜索 kuv 的结果: kuv 音乐房间");
    // Counted in UTF-8 bytes, 7 and 3 cover the first "kuv": two characters of three bytes each
    // and a space come before it.
    text.setColor(7, 3, ui::Color::rgb255(255, 90, 0));
    label->loadTextWithAttributedString(text);
    holder->addSubview(label);
    EXPECT_GT(inkedPixels(*writePicture(*holder, "QVAttributedLabel"), paper), 200);
  }
  {
    const auto holder = card(300, 40);
    // Three buttons, so each list of titles or colours below has three entries.
    const auto bar = KuvSegmentButton::withFrame({0, 0, 300, 40}, 3, KuvSegmentButton::kSingleSelection);
    bar->setButtonsTitle({"关注", "收藏", "历史"}, ui::ControlStateNormal);
    bar->setButtonsColor({ui::Color::gray(), ui::Color::gray(), ui::Color::gray()}, ui::ControlStateNormal);
    const auto green = ui::Color::rgb255(39, 200, 146);
    bar->setButtonsColor({green, green, green}, ui::ControlStateSelected);
    // Selects the middle button, so both the normal and the selected colour appear in the picture.
    bar->setCurrentSelectedIndex(1);
    holder->addSubview(bar);
    EXPECT_GT(inkedPixels(*writePicture(*holder, "KuvSegmentButton"), paper), 300);
  }
  {
    const auto screen = std::make_shared<ScreenWithBubble>();
    env.showRootStack(screen);
    screen->view()->setBackgroundColor(ui::Color::white());
    screen->showAutoDismissTextAlert(std::string("关注成功,主播开播时会提醒您"));
    // Long enough for the bubble to have appeared and short enough for it not to have gone.
    env.loop.advance(seconds(0.6));
    // Pixel (320, 568) is point (160, 284), the middle of the screen; pixel (20, 20) is near its
    // corner, clear of the bubble.
    const auto picture = writePicture(*env.window, "TextBubble");
    // The dark bubble sits in the middle of a white screen.
    EXPECT_LT(picture->pixelAt(320, 568).r, 0.6);
    EXPECT_EQ(picture->pixelAt(20, 20), ui::Color::white());

    // The empty braces pass no delegate, since nothing here listens to the buttons.
    const auto two = CommandAlertView::create("温馨提示", "您的余额不足,是否前往充值?", {}, 0);
    ASSERT_TRUE(two);
    two->show();
    env.loop.advance(seconds(0.6));
    writePicture(*env.window, "CommandAlertView_two_buttons");
    // Dismissed without animation, so the first alert does not appear in the picture of the
    // second.
    two->dismissWithClickedButtonIndex(0, false);
    const auto one = CommandAlertView::create("房间已满,游客席位已满", std::nullopt, {}, 1);
    one->show();
    env.loop.advance(seconds(0.6));
    const auto alertPicture = writePicture(*env.window, "CommandAlertView_one_button");
    // The backdrop dims the whole screen, the panel is light.
    EXPECT_LT(alertPicture->pixelAt(20, 20).r, 0.8);
    EXPECT_GT(alertPicture->pixelAt(320, 568).r, 0.8);
    one->dismissWithClickedButtonIndex(0, false);

    env.loop.advance(seconds(3));  // the bubble has gone
    // Created before the check, so that checkNetState finds the network unreachable, and alive
    // until the end of the block.
    platform::FakeReachability offline(platform::NetworkStatus::NotReachable);
    NoNetworkPage::checkNetState(*screen->view(), nullptr, [] {});
    const auto page = writePicture(*screen->view(), "NoNetworkPage");
    // The view was made white above, so white and not `paper` is the background to count against.
    EXPECT_GT(inkedPixels(*page, ui::Color::white()), 3000);
  }
}

TEST(WidgetPictures, TextInputsWaitingOverlaysAndTheWebScreenDrawToPictures) {
  ScreensTestEnvironment env;
  const ui::Color paper = ui::Color::rgb255(240, 240, 240);
  {
    const auto holder = card(260, 50);
    const auto field = std::make_shared<NoPasteTextField>(ui::Rect{10, 8, 240, 34});
    field->setBackgroundColor(ui::Color::white());
    field->setText("1234 5678 9012");
    // Gives the field its focus look without making it first responder; no window is needed for
    // that.
    field->setBorderColor();
    holder->addSubview(field);
    // Pixel (21, 50) is half a point inside the field's left edge at x 10, and at y 25, half way
    // down a field that runs from 8 to 42. It therefore lies on the border.
    const auto picture = writePicture(*holder, "NoPasteTextField");
    EXPECT_GT(inkedPixels(*picture, paper), 400);
    // The focus border is green; the text starts 8 pt in.
    EXPECT_EQ(picture->pixelAt(2 * 10 + 1, 2 * 25), NoPasteTextField::kFocusBorderColor);
  }
  // One screen serves all the blocks that follow, so a block takes its alert or overlay away
  // before the next one draws.
  const auto screen = std::make_shared<PayWebScreen>();
  env.showRootStack(screen);
  screen->view()->setBackgroundColor(ui::Color::white());
  {
    const auto alert = CommandAlertView::create("请输入房间密码", std::nullopt, {}, 2);
    ASSERT_TRUE(alert);
    alert->show();
    env.loop.advance(seconds(0.6));
    ASSERT_TRUE(alert->textField()->becomeFirstResponder());
    alert->textField()->insertText("kuv2026");
    env.loop.runUntilIdle();
    const auto picture = writePicture(*env.window, "CommandAlertView_text_input");
    // The alert decides where its card stands, so the field's position is asked for in window
    // coordinates instead of being written as numbers.
    const ui::Rect field = alert->textField()->convertRectTo(alert->textField()->bounds(), nullptr);
    // The focus border is 2 points wide, so 4 pixels; cutting the position down to whole pixels
    // still lands on it or at its very edge.
    EXPECT_EQ(picture->pixelAt(int(2 * field.x()), int(2 * field.midY())), NoPasteTextField::kFocusBorderColor);
    alert->dismissWithClickedButtonIndex(0, false);
  }
  {
    screen->showWaitingHUDWithText("正在加载...");
    env.loop.advance(seconds(0.5));
    const auto picture = writePicture(*env.window, "WaitingHUD_text");
    EXPECT_LT(picture->pixelAt(320, 568).r, 0.6);  // the dark panel in the middle
    // Needed before the next show: an overlay still present would be reused together with its
    // panel, and the plain form would not be drawn.
    screen->hideWaitingHUD();
    screen->showWaitingHUD();  // over the page: no panel, only the busy animation
    env.loop.advance(seconds(0.5));
    const auto plain = writePicture(*env.window, "WaitingHUD_plain");
    EXPECT_GT(inkedPixels(*plain, ui::Color::white()), 2000);
    // 200 pixels are 100 points below the middle, far enough to miss the busy animation but not a
    // panel of some size.
    EXPECT_EQ(plain->pixelAt(320, 568 + 200), ui::Color::white());  // no panel around it
    screen->hideWaitingHUD();
  }
  {
    // Gives the web view a colour of its own, which is the background the ink is counted against
    // below.
    screen->webView()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    platform::FakeReachability offline(platform::NetworkStatus::NotReachable);
    // The fake network state above has to exist by now, because the page appears only if this
    // check finds no connection.
    screen->checkNetState();
    const auto picture = writePicture(*env.window, "BaseUIWebViewController_no_network");
    EXPECT_GT(inkedPixels(*picture, ui::Color::rgb255(250, 250, 250)), 3000);
  }
}

// A plain picture of one colour.
ui::ImageRef solidPicture(int width, int height, ui::Color colour) {
  // Filled with four bytes for each pixel in the order red, green, blue, alpha, which makes width
  // * height * 4 in all.
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) {
    // The channels run from 0 to 1 and are scaled to the range of a byte.
    for (const double c : {colour.r, colour.g, colour.b, colour.a}) rgba.push_back(static_cast<uint8_t>(c * 255));
  }
  return ui::Image::fromRGBA(width, height, rgba, 1);
}

// Pages of one colour each.
struct ColouredPages : QVSlideSwitchViewDelegate {
  std::size_t numberOfTab(QVSlideSwitchView& /*view*/) override { return 3; }
  std::shared_ptr<ui::ViewController> viewOfTab(QVSlideSwitchView& /*view*/, std::size_t index) override {
    // The red part tells the pages apart: 90, 150 and 210 for the indexes 0, 1 and 2. A new screen
    // is made on every call.
    return std::make_shared<ColouredScreen>(ui::Color::rgb255(90 + 60 * int(index), 160, 220));
  }
};

TEST(WidgetPictures, TheSlideSwitchShowsItsTabsAndThePageOfTheSelectedOne) {
  ScreensTestEnvironment env;
  const auto pages = std::make_shared<ColouredPages>();
  const auto holder = card(320, 200);
  // Titles, colours, images and delegate are all handed over before buildUI, and the index is
  // chosen after it, when the tabs are there to be selected.
  const auto slide = QVSlideSwitchView::withFrame({0, 0, 320, 200});
  slide->setTitleArray({"公聊", "私聊", "观众"});
  slide->setTabItemNormalColor(ui::Color::darkGray());
  slide->setTabItemSelectedColor(QVSlideSwitchView::colorFromHexRGB("FF5A00"));
  slide->setTabItemGapImage(solidPicture(1, 24, ui::Color::lightGray()));
  slide->setShadowImage(solidPicture(4, 4, QVSlideSwitchView::colorFromHexRGB("FF5A00")));
  slide->setSlideSwitchViewDelegate(pages);
  holder->addSubview(slide);
  slide->buildUI();
  slide->setCurrentIndex(1);
  // Gives the bar and the pages time to reach the middle tab.
  env.loop.advance(seconds(0.3));
  // Pixel (320, 2) is point (160, 1), in the middle of the strip's top edge. Pixel (320, 300) is
  // point (160, 150), inside the page, whose red must be 90 + 60 * 1 = 150.
  const auto picture = writePicture(*holder, "QVSlideSwitchView");
  // The bar over the middle tab, the middle page below the strip.
  EXPECT_EQ(picture->pixelAt(320, 2), QVSlideSwitchView::colorFromHexRGB("FF5A00"));
  EXPECT_EQ(picture->pixelAt(320, 300), ui::Color::rgb255(150, 160, 220));
}

// Rows of 60 points, each with its number.
struct NumberedRows : ui::TableViewDataSource, ui::TableViewDelegate {
  int numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) override { return 10; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath path) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 18, 200, 24});
    // Rows count from 0, the printed numbers from 1.
    label->setText("第 " + std::to_string(path.row + 1) + " 行");
    cell->contentView()->addSubview(label);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*path*/) override {
    return 60;
  }
  void scrollViewDidScroll(ui::ScrollView& view) override {
    // The answer is dropped on purpose, but the call is needed: through it the table updates its
    // header and footer during a drag. The cast holds because this delegate is set on a
    // SmartRefreshTableView alone.
    if (view.isDragging()) (void)static_cast<SmartRefreshTableView&>(view).tableViewDidDragging();
  }
};

TEST(WidgetPictures, TheRefreshTableShowsItsHeaderWhenPulledAndItsFooterWhenLoadingMore) {
  ScreensTestEnvironment env;
  const auto rows = std::make_shared<NumberedRows>();
  const auto holder = card(320, 300);
  // Ten rows make 600 points in a 300 frame, so the rows end at offset 300.
  const auto table = SmartRefreshTableView::withFrame({0, 0, 320, 300});
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->setTableLoadMoreStyle(LoadMoreStyle::kWhenPassing);
  holder->addSubview(table);
  env.window->addSubview(holder);
  table->reloadData();
  // In this style the table starts with everything loaded, and without this call the push below
  // would not load more.
  table->requestSuccessLoadAllData(false);

  ui::ScrollDragSimulator pull(table);
  pull.begin();
  // 70 points are past the limit of 40, so the header asks for the release.
  pull.moveTo({0, -70}, seconds(0.3));
  env.loop.advance(seconds(0.35));  // the arrow has turned
  const auto pulled = writePicture(*holder, "SmartRefreshTableView_pulled");
  EXPECT_EQ(table->refreshView()->stateContentLabel()->text(), "松开即可刷新哦~");
  EXPECT_GT(inkedPixels(*pulled, ui::Color::white()), 3000);
  // Taken back to 0 before the finger lifts, so no refresh starts; a running refresh would keep
  // the next drag from loading more.
  pull.moveTo({0, 0}, seconds(0.2));
  pull.release();
  pull.settle();

  ui::ScrollDragSimulator push(table);
  push.begin();
  // Passing offset 300 starts the load while the finger is still down; 360 shows all 60 points of
  // the footer.
  push.moveTo({0, 360}, seconds(0.3));
  EXPECT_EQ(table->loadMoreView()->stateContentLabel()->text(), "加载中…");
  env.loop.advance(seconds(0.4));  // the footer's room has opened
  push.release();
  push.settle();  // the footer keeps its room under the rows while loading
  // With the footer's inset the range is 600 + 60 - 300 = 360, so the table rests there and does
  // not spring back to 300.
  EXPECT_EQ(table->contentOffset(), (ui::Point{0, 360}));
  writePicture(*holder, "SmartRefreshTableView_loading_more");
  // Ends the load with nothing left to fetch, so the last drag shows the footer's closing text and
  // starts no load.
  table->requestSuccessLoadAllData(true);
  ui::ScrollDragSimulator last(table);
  last.begin();
  last.moveTo({0, 360}, seconds(0.3));
  writePicture(*holder, "SmartRefreshTableView_all_loaded");
  last.release();
  last.settle();
}

TEST(WidgetPictures, TheDragBackShowsTheDimmedScreenBelow) {
  ScreensTestEnvironment env;
  const auto root = std::make_shared<ColouredScreen>(ui::Color::rgb255(60, 120, 220));
  const auto nav = env.showRootStack(root);
  const auto label = std::make_shared<ui::Label>(ui::Rect{20, 250, 280, 40});
  label->setText("下面的页面");
  label->setFont(ui::Font::boldSystemFont(24));
  label->setTextColor(ui::Color::white());
  root->view()->addSubview(label);
  const auto top = std::make_shared<ColouredScreen>(ui::Color::rgb255(250, 250, 250));
  // Pushed without animation, and the loop then runs dry, so the drag meets a finished transition.
  nav->customPushViewController(top, false);
  env.loop.runUntilIdle();

  auto& input = ui::TouchInput::shared();
  // The finger moves in separate steps with time between them, as a real drag does, so the gesture
  // can be recognised before the long move.
  const auto id = input.touchDown({30, 300});
  env.loop.advance(seconds(0.02));
  input.touchMove(id, {40, 300});
  env.loop.advance(seconds(0.02));
  input.touchMove(id, {200, 300});  // the top screen at 160
  // From x 40 to x 200 the finger travels 160 points. Pixel x 100 is point 50, left of that edge,
  // where the root shows; pixel x 500 is point 250, on the top screen.
  const auto picture = writePicture(*env.window, "QVNavigationController_drag");
  // Left of the top screen: the blue root, dimmed by the mask (alpha 0.2).
  const auto below = picture->pixelAt(100, 100);
  // A black mask of alpha 0.2 leaves 0.8 of the root's blue: 220 / 255 * 0.8 is about 0.69.
  EXPECT_NEAR(below.b, 220.0 / 255 * 0.8, 0.02);
  EXPECT_EQ(picture->pixelAt(500, 100), ui::Color::rgb255(250, 250, 250));
  // The touch input is shared by the process, so the finger is lifted and the closing movement
  // given time to end before the environment goes away.
  input.touchUp(id, {200, 300});
  env.loop.advance(seconds(0.4));
}

}  // namespace
