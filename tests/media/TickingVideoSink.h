#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "media/QVMobileRTP_Cocoa.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/VideoFrameSink.h"
#include "platform/RunLoop.h"

namespace mediatest {

// A video area as the engine facade sees it: a display tick that runs when told of queued
// pictures and again when the facade says, the stamps of the pictures handed over per slot and,
// when asked for, a view per slot that draws them.
class TickingVideoSink : public VideoFrameSink, public std::enable_shared_from_this<TickingVideoSink> {
 public:
  // Made linked to the facade: it is the facade's sink from now on.
  static std::shared_ptr<TickingVideoSink> For(const std::shared_ptr<QVMobileRTP_Cocoa>& facade) {
    auto sink = std::make_shared<TickingVideoSink>();
    sink->facade_ = facade;
    facade->setVideoFrameSink(sink);
    return sink;
  }
  ~TickingVideoSink() override { platform::RunLoop::main().cancelPerforms(this); }

  void videoFramesWaiting() override { Tick(); }
  void drawVideoFrame(int slot, const SharedVideoFrame& frame) override {
    EXPECT_TRUE(platform::RunLoop::main().isMainThread());
    drawn[slot].push_back(static_cast<uint32_t>(frame->timeStamp));
    if (auto it = views.find(slot); it != views.end()) it->second->renderFrame(*frame);
  }
  // Gives the slot a 320 x 240 view that draws its pictures from now on.
  std::shared_ptr<QVMovieGLView_Cocoa> AddView(int slot) {
    auto view = std::make_shared<QVMovieGLView_Cocoa>(320, 240);
    views[slot] = view;
    return view;
  }
  void Tick() {
    auto& loop = platform::RunLoop::main();
    loop.cancelPerforms(this);
    auto facade = facade_.lock();
    if (!facade) return;
    if (auto next = facade->handDueVideoFrames(loop.now()))
      loop.performAfterDelay(shared_from_this(), "tick", std::max(*next - loop.now(), platform::Duration{}),
                             [](TickingVideoSink& sink) { sink.Tick(); });
  }

  std::map<int, std::vector<uint32_t>> drawn;
  std::map<int, std::shared_ptr<QVMovieGLView_Cocoa>> views;

 private:
  std::weak_ptr<QVMobileRTP_Cocoa> facade_;
};

}  // namespace mediatest
