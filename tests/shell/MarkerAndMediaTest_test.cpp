// The live marker's frame animation and the video timing collector of the developer page.
#include <gtest/gtest.h>

#include "ShellTestEnvironment.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"
#include "shell/diagnostics/QVMediaTest.h"
#include "shell/home/QVAnimationView.h"

namespace {

namespace ui = platform::ui;

// Counting the calls lets the test show that only the touch reaches the delegate: the count is
// still 1 after the finger is lifted and the animation stopped.
class CountingDelegate : public QVAnimationViewDelegate {
 public:
  int taps = 0;
  void clickOnQVAnimationView() override { ++taps; }
};

TEST(LiveMarker, AFingerLightsTheFramesAndLiftingItKeepsThemPlaying) {
  ShellTestEnvironment env;
  auto marker = std::make_shared<QVAnimationView>(ui::Rect{0, 0, 60, 24});
  auto delegate = std::make_shared<CountingDelegate>();
  marker->setDelegate(delegate);
  EXPECT_FALSE(marker->isAnimating());
  // Never started: a touch starts the lit frames and tells the delegate.
  const ui::Event event(ui::TouchSet{}, platform::TimePoint{});
  // No touches are passed, so the marker reacts to the call itself and not to a position.
  marker->touchesBegan({}, event);
  EXPECT_TRUE(marker->isAnimating());
  EXPECT_TRUE(marker->isHighlight());
  EXPECT_EQ(delegate->taps, 1);
  ASSERT_TRUE(marker->animationImgView());
  EXPECT_EQ(marker->animationImgView()->animationImages().size(), 3u);
  // The lit frames carry the suffix "_highlight". Lifting the finger swaps in the plain names, as
  // the check for "Index_liveGif3" shows, while the animation goes on.
  EXPECT_EQ(marker->frameNames().front(), "Index_liveGif1_highlight");
  EXPECT_TRUE(marker->animationImgView()->isAnimating());
  EXPECT_DOUBLE_EQ(marker->animationImgView()->animationDuration(), QVAnimationView::kCycleSeconds);
  marker->touchesEnded({}, event);
  EXPECT_FALSE(marker->isHighlight());
  EXPECT_TRUE(marker->isAnimating());
  EXPECT_EQ(marker->frameNames().back(), "Index_liveGif3");
  EXPECT_EQ(marker->subviews().size(), 1u) << "the lit frames' view was replaced, not added to";
  marker->stopAnimating();
  EXPECT_FALSE(marker->animationImgView()->isAnimating());
  EXPECT_EQ(delegate->taps, 1);
}

TEST(MediaTiming, RecordsRetriesHostsAndPortsAndMailsTheReport) {
  ShellTestEnvironment env;
  QVMediaTest timings("tester@example.com");
  // Each call adds one, so two calls give 2. The count is stored as a double, which is why it is
  // read back as one.
  timings.addRetryTimeForPlayID(7);
  timings.addRetryTimeForPlayID(7);
  // Times are given in seconds and reported in milliseconds. Opening takes 1000.25 - 1000.0 = 250
  // ms. The first picture is measured from the end of opening, not from the start: 1000.75 -
  // 1000.25 = 500 ms.
  timings.setTimestamp(1000.0, 7);
  timings.setOpenEndTimeInterval(1000.25, 7);
  timings.setFirstVideoRenderEndInterval(1000.75, 7);
  // Host and port are both taken from the play address. Play 8 names no port, so its record lacks
  // that key instead of holding a default.
  timings.setPlayURL("rtmp://10.1.2.3:1935/chat/stream_room_1001_1_v", 7);
  timings.setRoomID("1001", 7);
  timings.setPlayURL("rtmp://media.example.com/chat/x", 8);
  const auto seven = timings.getDictForPlayID(7);
  EXPECT_EQ(std::get<double>(seven.at(QVMediaTest::kRetryTimesKey)), 2);
  EXPECT_EQ(std::get<std::string>(seven.at(QVMediaTest::kPlayIpKey)), "10.1.2.3");
  EXPECT_EQ(std::get<std::string>(seven.at(QVMediaTest::kPlayPortKey)), "1935");
  const auto eight = timings.getDictForPlayID(8);
  EXPECT_EQ(std::get<std::string>(eight.at(QVMediaTest::kPlayIpKey)), "media.example.com");
  EXPECT_EQ(eight.count(QVMediaTest::kPlayPortKey), 0u) << "no port, none stored";
  EXPECT_TRUE(timings.getDictForPlayID(9).empty()) << "an unknown play id: a new empty record";

  const std::string report = timings.report();
  // Nine tab-separated headings for nine columns; the numbering itself skips 4, 6 and 11.
  EXPECT_EQ(report.substr(0, report.find('\n')), "1）\t2）\t3）\t5）\t7）\t8）\t9）\t10）\t12)");
  // Cuts out the text between the first and the second line break, which is the row of play 7.
  const auto line =
      report.substr(report.find('\n') + 1, report.find('\n', report.find('\n') + 1) - report.find('\n') - 1);
  std::vector<std::string> columns;
  // Splits by hand so that empty columns are kept and the indexes below stay put. At the last
  // column `tab` is npos, so the length passed to `substr` is far too large and is cut to the rest
  // of the line.
  for (size_t from = 0;;) {
    const auto tab = line.find('\t', from);
    columns.push_back(line.substr(from, tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  // Fatal, since the checks below index up to column 8.
  ASSERT_EQ(columns.size(), 9u) << line;
  EXPECT_EQ(columns[1], "250.000000");
  EXPECT_EQ(columns[2], "500.000000");
  EXPECT_EQ(columns[5], "10.1.2.3");
  EXPECT_EQ(columns[6], "1935");
  EXPECT_EQ(columns[7], "1001");
  EXPECT_EQ(columns[8], "2");

  auto button = timings.getTestButton();
  EXPECT_EQ(button->title(ui::ControlStateNormal), "发送测试结果");
  EXPECT_DOUBLE_EQ(button->frame().width(), 100);
  // Tapping the button opens a mail address that holds the whole report.
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  const auto mail = ui::Application::shared().openedURLs().front();
  EXPECT_EQ(mail.rfind("mailto:tester@example.com?subject=", 0), 0u) << mail;
  EXPECT_EQ(mail.find('\t'), std::string::npos) << "the report travels escaped";
  // An escaped tab is "%09", so the room id between its two tabs reads "%091001%09".
  EXPECT_NE(mail.find("%091001%09"), std::string::npos) << mail;
}

}  // namespace
