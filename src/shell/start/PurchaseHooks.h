#pragma once

#include <functional>

// What start-up and the main screen ask of the recharge subsystem, installed by app/. Without a
// hook the step does nothing. Main thread only.
struct PurchaseHooks {
  // Refreshes the recharge price list unless the one held is younger than 7200 s.
  std::function<void()> updatePaymentAmountData;
  // Delivers what a purchase left undone: the stored receipts the service has not confirmed and
  // the paid store transactions not yet finished.
  std::function<void()> checkUncompletedIAP;

  static PurchaseHooks& shared();
};
