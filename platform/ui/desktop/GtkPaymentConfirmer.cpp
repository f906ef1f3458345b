#include "platform/ui/desktop/GtkPaymentConfirmer.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform::ui::desktop {

namespace {

struct PendingDecision {
  std::function<void(PaymentDecision)> decide;
};

void onResponse(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDecision> pending(static_cast<PendingDecision*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->decide(response == GTK_RESPONSE_ACCEPT ? PaymentDecision::kApprove : PaymentDecision::kCancel);
}

}  // namespace

void GtkPaymentConfirmer::confirm(const SKPayment& payment, const SKProduct& product,
                                  std::function<void(PaymentDecision)> decide) {
  const std::string price = product.price.empty() ? "" : "  ￥" + product.price;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", "确认购买");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s%s", payment.productIdentifier.c_str(),
                                           price.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "取消", GTK_RESPONSE_REJECT, "购买", GTK_RESPONSE_ACCEPT, nullptr);
  // The pending answer is owned by the signal handler, which runs once: on a button or on close.
  auto pending = std::make_unique<PendingDecision>(PendingDecision{std::move(decide)});
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending.release());
  gtk_widget_show_all(dialog);
}

}  // namespace platform::ui::desktop
