// The video area's kit view of a slot: shows what the slot's movie view presents, drawn by the
// kit like any contents, and hands its layout to the movie view.
#include <gtest/gtest.h>

#include <vector>

#include "liveroom/QVMovieKitView.h"
#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/QVRef.h"
#include "media/SoftwareYuvRenderer.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"

namespace {

// A w x h frame whose luma is `top` on the first 16 rows and `rest` below, chroma neutral.
QVRef<QVVideoFrameYUV> StripFrame(int w, int h, unsigned char top, unsigned char rest) {
  auto frame = QVRef<QVVideoFrameYUV>::Adopt(new QVVideoFrameYUV());
  frame->width = static_cast<uint32_t>(w);
  frame->height = static_cast<uint32_t>(h);
  std::vector<unsigned char> luma(static_cast<size_t>(w) * static_cast<size_t>(h), rest);
  std::fill_n(luma.begin(), static_cast<size_t>(w) * 16, top);
  const std::vector<unsigned char> chroma(static_cast<size_t>((w + 1) / 2) * static_cast<size_t>((h + 1) / 2), 128);
  frame->luma = new CQVDataBuf(luma.data(), static_cast<int>(luma.size()));
  frame->chromaB = new CQVDataBuf(chroma.data(), static_cast<int>(chroma.size()));
  frame->chromaR = new CQVDataBuf(chroma.data(), static_cast<int>(chroma.size()));
  return frame;
}
QVRef<QVVideoFrameYUV> TopStripFrame(int w, int h) { return StripFrame(w, h, 255, 0); }
QVRef<QVVideoFrameYUV> MakeGreyFrame(int w, int h, uint32_t /*stamp*/) { return StripFrame(w, h, 128, 128); }

// The kit's view of a slot shows what the movie view presents, drawn by the kit like any
// contents, and its layout reaches the movie view, which draws the next frame at that size.
TEST(VideoKitView, ShowsThePresentedPictureAndHandsItsLayoutOn) {
  namespace ui = platform::ui;
  QVMovieGLView_Cocoa::SetRendererFactory([] { return std::make_unique<SoftwareYuvRenderer>(); });
  auto movie = std::make_shared<QVMovieGLView_Cocoa>(320, 240);
  movie->setFlexibleSize(true);
  movie->setVideoWidthScale(4);
  movie->setVideoHeightScale(3);
  auto view = QVMovieKitView::create(movie);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->frame().size, (ui::Size{320, 240}));
  EXPECT_EQ(view->autoresizingMask(), unsigned{ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight});
  EXPECT_EQ(view->contentMode(), ui::ContentMode::ScaleToFill);
  EXPECT_EQ(view->contents(), nullptr) << "nothing presented yet";

  ASSERT_TRUE(movie->renderFrame(*TopStripFrame(320, 240)));
  ASSERT_TRUE(view->contents());
  EXPECT_EQ(view->contents()->pixelWidth(), 320);
  EXPECT_EQ(view->contents()->pixelHeight(), 240);
  ui::ImageRef drawn = ui::renderView(*view, 1);
  ASSERT_TRUE(drawn);
  EXPECT_GT(drawn->pixelAt(100, 5).r, 0.95) << "the luma strip at the top, drawn by the kit";
  EXPECT_LT(drawn->pixelAt(100, 100).r, 0.05);

  // A superview shrinking by half takes the view with it; the next frame is drawn at that size.
  auto parent = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 240});
  parent->addSubview(view);
  parent->setFrame({0, 0, 160, 120});
  parent->layoutIfNeeded();
  EXPECT_EQ(view->frame().size, (ui::Size{160, 120}));
  EXPECT_EQ(movie->width(), 160);
  EXPECT_EQ(movie->height(), 120);
  ASSERT_TRUE(movie->renderFrame(*MakeGreyFrame(320, 240, 40)));
  EXPECT_EQ(view->contents()->pixelWidth(), 160);
  EXPECT_EQ(view->contents()->pixelHeight(), 120);

  view.reset();
  parent.reset();
  EXPECT_TRUE(movie->renderFrame(*MakeGreyFrame(320, 240, 80))) << "the movie view outlives its kit view";
  QVMovieGLView_Cocoa::SetRendererFactory(nullptr);
}

}  // namespace
