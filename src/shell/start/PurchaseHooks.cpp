/*
 * Holds the process's single set of hooks, empty until something is installed.
 */
#include "shell/start/PurchaseHooks.h"

PurchaseHooks& PurchaseHooks::shared() {
  static PurchaseHooks hooks;
  return hooks;
}
