/*
 * Holds the one set of hooks, empty until installed.
 */
#include "shell/push/ShellAppHooks.h"

ShellAppHooks& ShellAppHooks::shared() {
  static ShellAppHooks hooks;
  return hooks;
}
