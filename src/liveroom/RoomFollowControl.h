#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataservice/RequestItem.h"
#include "platform/ObserverToken.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class View;
}  // namespace platform::ui
class LiveRoomScreenServices;
struct RoomViewModel;

// The room's follow controls: the follow button over the performer panel (a spinner in its
// place while busy), whether the user follows the room, and the follow, unfollow and
// follow-state requests with their answers. It reads the room from the room's view model and
// publishes the follow state there; the room screen hands it the layout's button and tells it
// when the room starts and ends. Main thread only; made with make() (request answers and
// notifications hold it weakly).
class RoomFollowControl : public std::enable_shared_from_this<RoomFollowControl> {
 public:
  // Button states of showButtonStatus.
  static constexpr int32_t kShowsFollow = 0;
  static constexpr int32_t kShowsUnfollow = 1;
  static constexpr int32_t kBusy = 2;
  // followedStatus: the user follows the room, does not, or it is not known.
  static constexpr int32_t kFollowed = 0;
  static constexpr int32_t kNotFollowed = 1;
  static constexpr int32_t kUnknown = 2;

  // What the control asks of its screen.
  struct Hooks {
    // A short text that goes by itself.
    std::function<void(const std::string&)> toast;
    // A follow refused until the user holds red diamonds: offer them, titled with the server's text.
    std::function<void(const std::string&)> offerRedDiamonds;
    // The follow state or the button changed (the audience tab shows them too).
    std::function<void()> changed;
  };

  static std::shared_ptr<RoomFollowControl> make(std::shared_ptr<LiveRoomScreenServices> services,
                                                 std::shared_ptr<RoomViewModel> viewModel, Hooks hooks);

  // The layout's button and the panel that holds it (again after each build of the views).
  void attach(std::shared_ptr<platform::ui::Button> button, std::shared_ptr<platform::ui::View> holder);
  // The room's events it follows, from its entry until stop().
  void start();
  // Drops its observations and its requests still running.
  void stop();

  // Unfollows a followed room, follows any other; busy meanwhile.
  void toggle();
  void sendFollowRoomRequest();
  void sendUnfollowRoomRequest();
  // Asks whether the user follows the room (logged-in users only); busy meanwhile.
  void sendFollowRoomStatusRequest();
  // The user's login changed: the follow state is asked again.
  void reloadFollowState();
  // kShowsFollow, kShowsUnfollow or kBusy; another value is only stored.
  void showButtonStatus(int32_t status);

  [[nodiscard]] int32_t followedStatus() const { return followedStatus_; }
  [[nodiscard]] int32_t buttonStatus() const { return buttonStatus_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Button>& button() const { return button_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicatorView() const { return indicator_; }

  struct Key {
   private:
    friend class RoomFollowControl;
    Key() = default;
  };
  RoomFollowControl(Key, std::shared_ptr<LiveRoomScreenServices> services, std::shared_ptr<RoomViewModel> viewModel,
                    Hooks hooks);

 private:
  [[nodiscard]] std::string roomId() const;
  // The follow state becomes known (or is forgotten): the button and the view model show it.
  void setFollowed(int32_t followed, int32_t button);
  void requestFollowRoomStatusSuccess(const ResponsePtr& response);
  void requestFollowRoomStatusFail(const ResponsePtr& response);
  void requestFollowRoomSuccess(const ResponsePtr& response);
  void requestFollowRoomFail(const ResponsePtr& response);
  void requestUnfollowRoomSuccess(const ResponsePtr& response);
  void requestUnfollowRoomFail(const ResponsePtr& response);

  const std::shared_ptr<LiveRoomScreenServices> services_;
  const std::shared_ptr<RoomViewModel> viewModel_;
  const Hooks hooks_;
  std::shared_ptr<platform::ui::Button> button_;
  std::shared_ptr<platform::ui::View> holder_;
  // Runs in the button's place while the button is busy.
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicator_;
  platform::ObserverToken skipObserver_;
  int32_t followedStatus_ = kUnknown;
  int32_t buttonStatus_ = kBusy;
};
