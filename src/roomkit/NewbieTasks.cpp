/*
 * Hands out one static slot by reference; assigning to it installs.
 */
#include "roomkit/NewbieTasks.h"

std::shared_ptr<NewbieTasks>& NewbieTasks::shared() {
  static std::shared_ptr<NewbieTasks> tasks;
  return tasks;
}
