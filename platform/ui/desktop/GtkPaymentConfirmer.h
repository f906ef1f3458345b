#pragma once

#include <functional>

#include "platform/PaymentConfirmer.h"

namespace platform::ui::desktop {

// The desktop store's confirmation: a modal GTK dialog naming the product and its price, with
// "取消" (cancel) and "购买" (buy). Closing the dialog cancels. GTK must be started; main thread.
class GtkPaymentConfirmer : public PaymentConfirmer {
 public:
  void confirm(const SKPayment& payment, const SKProduct& product,
               std::function<void(PaymentDecision)> decide) override;
};

}  // namespace platform::ui::desktop
