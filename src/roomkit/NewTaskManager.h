#pragma once

// Posted (no payload) when the task marks of the personal centre and the main screen are to be
// hidden: a reward collected with nothing else waiting, or a logout.
inline constexpr char hideTipsViewWithTaskNotification[] = "hideTipsViewWithTask";
// Posted (no payload) when a collected reward left none waiting: the personal centre removes the
// mark on its reward button.
inline constexpr char hideTipsWithTaskStatusNotification[] = "hideTipsWithTaskStatus";

// The newbie tasks (activities subsystem) as the room's panels read them. Main thread only.
class QVNewTaskManager {
 public:
  virtual ~QVNewTaskManager() = default;
  // YES when the follow-an-anchor task is no longer open (its reward was taken).
  [[nodiscard]] virtual bool isReceiveAnchorTaskReward() const = 0;
};
