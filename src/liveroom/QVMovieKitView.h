#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

class QVMovieGLView_Cocoa;

// A microphone's video as a view of the UI kit: it shows the picture its movie view last
// presented as its contents (placed by the content mode), so the kit draws it wherever the
// view sits, and hands its layout to the movie view, which draws the next frame at the new
// size. 320 x 240 points at creation (the movie view's size), autoresizing width and height
// when the movie view has a flexible size. The drawing itself stays in the kit-independent
// movie view.
//
// Threads: main thread only, like the kit and the movie view. The kit view takes the movie
// view's onPresent.
class QVMovieKitView : public platform::ui::View {
 public:
  static std::shared_ptr<QVMovieKitView> create(std::shared_ptr<QVMovieGLView_Cocoa> movie);
  ~QVMovieKitView() override;

  std::string className() const override { return "QVMovieGLView_Cocoa"; }
  const std::shared_ptr<QVMovieGLView_Cocoa>& movieView() const { return movie_; }
  // Hands the bounds' size (one pixel per point) and the content mode to the movie view.
  void layoutSubviews() override;

 private:
  explicit QVMovieKitView(std::shared_ptr<QVMovieGLView_Cocoa> movie);
  void showPresentedPicture();

  std::shared_ptr<QVMovieGLView_Cocoa> movie_;
};
