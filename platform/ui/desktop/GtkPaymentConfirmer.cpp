#include "platform/ui/desktop/GtkPaymentConfirmer.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/ui/desktop/GtkKitConfirmer.h"

namespace platform::ui::desktop {

namespace {

struct PendingDecision {
  std::function<void(bool)> decide;
};

void onResponse(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDecision> pending(static_cast<PendingDecision*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->decide(response == GTK_RESPONSE_ACCEPT);
}

// A modal question with "取消" and `accept`; `decide(true)` for `accept`, false for cancel or close.
void ask(const std::string& title, const std::string& detail, const char* accept, std::function<void(bool)> decide) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "取消", GTK_RESPONSE_REJECT, accept, GTK_RESPONSE_ACCEPT, nullptr);
  // The pending answer is owned by the signal handler, which runs once: on a button or on close.
  auto pending = std::make_unique<PendingDecision>(PendingDecision{std::move(decide)});
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending.release());
  gtk_widget_show_all(dialog);
}

}  // namespace

void GtkPaymentConfirmer::confirm(const SKPayment& payment, const SKProduct& product,
                                  std::function<void(PaymentDecision)> decide) {
  const std::string price = product.price.empty() ? "" : "  ￥" + product.price;
  ask("确认购买", payment.productIdentifier + price, "购买",
      [decide = std::move(decide)](bool buy) { decide(buy ? PaymentDecision::kApprove : PaymentDecision::kCancel); });
}

void confirmKitPayment(const std::string& kitName, const std::string& summary, std::function<void(bool pay)> decide) {
  ask(kitName + "付款", summary, "付款", std::move(decide));
}

}  // namespace platform::ui::desktop
