#pragma once
// The room screen while a super gift's GIF and a 9999 puzzle play over it: the room's own layout
// (its views, without the screen's behaviour), a picture in the video area as the playing video,
// and the gift animation player of the gifts subsystem. Shared by the benchmarks that draw it
// off screen and in the desktop window.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <system_error>

#include "BenchTempDir.h"
#include "gifts/animation/AnimationPlayQueue.h"
#include "peers/Pictures.h"
#include "peers/world/GiftArt.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"

namespace benchsupport {

// The room's layout without its outlets and actions (they belong to the screen class).
inline std::shared_ptr<platform::ui::View> roomLayout() {
  namespace ui = platform::ui;
  const auto text = platform::Bundle::mainBundle().dataForResource("layouts/QVLiveRoomViewController", "json");
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  root->setBackgroundColor(ui::Color::white());
  if (!text) return root;
  auto json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
  const std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& entry) {
    if (!entry.is_object()) return;
    entry.erase("outlet");
    entry.erase("actions");
    if (entry.contains("subviews")) {
      for (auto& sub : entry["subviews"]) strip(sub);
    }
  };
  for (auto& object : json["objects"]) strip(object);
  ui::LayoutOwner owner;
  owner.view = root;
  const auto loaded = ui::LayoutLoader::loadFromText("QVLiveRoomViewController", json.dump(), owner, {});
  (void)loaded;
  return root;
}

// gifts: 3 both, 1 the GIF alone, 2 the puzzle alone, 0 the room without them.
class GiftRoomScene {
 public:
  explicit GiftRoomScene(int gifts, std::shared_ptr<platform::ui::View> room = roomLayout())
      : gifts_(gifts), dir_(MakeTempDir("gift-bench")), room_(std::move(room)) {
    namespace ui = platform::ui;
    std::ofstream(dir_ / "201.gif", std::ios::binary) << peers::world::superGiftGif(201);
    std::ofstream(dir_ / "101.png", std::ios::binary) << peers::world::giftIconPng(101);
    video_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 240});
    const std::string jpeg = peers::jpegPicture(peers::PictureSpec{320, 240, 7});
    video_->setImage(ui::Image::fromData(std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size())));
    room_->insertSubviewAt(video_, 0);
  }
  ~GiftRoomScene() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  GiftRoomScene(const GiftRoomScene&) = delete;
  GiftRoomScene& operator=(const GiftRoomScene&) = delete;

  [[nodiscard]] platform::ui::View& room() const { return *room_; }

  // Starts the gifts (again, once both have ended).
  void play() {
    if (gifts_ == 0) return;
    if (queue_ && !(queue_->isGifFinish() && queue_->isPuzzleFinish())) return;
    queue_ = AnimationPlayQueue::make(video_, room_);
    PlayItem gif;
    gif.aType = 0;
    gif.aPath = (dir_ / "201.gif").string();
    PlayItem puzzle;
    puzzle.aType = 1;
    puzzle.aPath = (dir_ / "101.png").string();
    puzzle.aCount = 9999;
    if (gifts_ & 1) queue_->addAnimationWithItem(gif);
    if (gifts_ & 2) queue_->addAnimationWithItem(puzzle);
  }

 private:
  int gifts_;
  std::filesystem::path dir_;
  std::shared_ptr<platform::ui::View> room_;
  std::shared_ptr<platform::ui::ImageView> video_;
  std::shared_ptr<AnimationPlayQueue> queue_;
};

}  // namespace benchsupport
