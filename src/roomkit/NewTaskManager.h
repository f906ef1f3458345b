#pragma once

// Posted (no payload) when the task marks of the personal centre and the main screen are to be
// hidden: a reward collected with nothing else waiting, or a logout.
inline constexpr char hideTipsViewWithTaskNotification[] = "hideTipsViewWithTask";

// The newbie tasks (activities subsystem) as the room's panels read them. Main thread only.
class QVNewTaskManager {
 public:
  virtual ~QVNewTaskManager() = default;
  // YES when the follow-an-anchor task is no longer open (its reward was taken).
  [[nodiscard]] virtual bool isReceiveAnchorTaskReward() const = 0;
};
