/*
 * Bridges a movie view into the UI kit in both directions. Each presented picture comes in through
 * onPresent and becomes the view's contents, while the kit's size and content mode go out to the
 * movie view on layout. The movie view is shared, so it can outlive this view.
 */
#include "liveroom/QVMovieKitView.h"

#include <cmath>

#include "media/QVMovieGLView_Cocoa.h"
#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

namespace {

QVMovieGLView_Cocoa::ContentMode MovieContentMode(ui::ContentMode mode) {
  switch (mode) {
    case ui::ContentMode::ScaleAspectFit:
      return QVMovieGLView_Cocoa::ContentMode::kScaleAspectFit;
    case ui::ContentMode::ScaleAspectFill:
      return QVMovieGLView_Cocoa::ContentMode::kScaleAspectFill;
    // Any other kit mode reaches the movie view as stretching.
    default:
      return QVMovieGLView_Cocoa::ContentMode::kScaleToFill;
  }
}

ui::ContentMode KitContentMode(QVMovieGLView_Cocoa::ContentMode mode) {
  switch (mode) {
    case QVMovieGLView_Cocoa::ContentMode::kScaleAspectFit:
      return ui::ContentMode::ScaleAspectFit;
    case QVMovieGLView_Cocoa::ContentMode::kScaleAspectFill:
      return ui::ContentMode::ScaleAspectFill;
    case QVMovieGLView_Cocoa::ContentMode::kScaleToFill:
      break;
  }
  return ui::ContentMode::ScaleToFill;
}

}  // namespace

std::shared_ptr<QVMovieKitView> QVMovieKitView::create(std::shared_ptr<QVMovieGLView_Cocoa> movie) {
  if (!movie) return nullptr;
  std::shared_ptr<QVMovieKitView> view(new QVMovieKitView(std::move(movie)));  // private constructor
  // This view owns the movie view, which stores the callback; a strong capture would close a cycle
  // and neither would be freed.
  std::weak_ptr<QVMovieKitView> weak = view;
  view->movie_->onPresent = [weak] {
    if (auto self = weak.lock()) self->showPresentedPicture();
  };
  return view;
}

// The base is built before `movie_`, so the size is read before the pointer is moved; the body
// must use `movie_`.
QVMovieKitView::QVMovieKitView(std::shared_ptr<QVMovieGLView_Cocoa> movie)
    : View(ui::Rect{0, 0, static_cast<double>(movie->width()), static_cast<double>(movie->height())}),
      movie_(std::move(movie)) {
  setContentMode(KitContentMode(movie_->contentMode()));
  if (movie_->flexibleSize()) setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // A picture presented before the callback was set would otherwise stay unseen until the next
  // frame.
  if (movie_->image()) showPresentedPicture();
}

QVMovieKitView::~QVMovieKitView() {
  if (movie_) movie_->onPresent = nullptr;
}

void QVMovieKitView::layoutSubviews() {
  const ui::Size size = bounds().size;
  // Rounds to whole pixels: 213.5 points become 214.
  movie_->setBounds(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  movie_->setContentMode(MovieContentMode(contentMode()));
}

void QVMovieKitView::showPresentedPicture() { setContents(movie_->image()); }
