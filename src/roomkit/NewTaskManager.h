#pragma once

// The newbie tasks (activities subsystem) as the room's panels read them. Main thread only.
class QVNewTaskManager {
 public:
  virtual ~QVNewTaskManager() = default;
  // YES when the follow-an-anchor task is no longer open (its reward was taken).
  [[nodiscard]] virtual bool isReceiveAnchorTaskReward() const = 0;
};
