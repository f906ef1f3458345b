/*
 * Asks for an account name in a modal dialog and passes the result to a callback. askSignIn builds
 * the dialog and returns without waiting; from then on onAccountChanged keeps the accept button in
 * step with the entry, and onSignInResponse ends the exchange. The callback and the entry pointer
 * travel between them in a heap-allocated PendingAccount.
 */
#include "platform/ui/desktop/GtkSignInDialog.h"

#include <gtk/gtk.h>

#include <memory>

namespace platform::ui::desktop {

namespace {

struct PendingAccount {
  std::function<void(std::optional<std::string>)> answer;
  GtkEntry* entry = nullptr;
};

void onSignInResponse(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingAccount> pending(static_cast<PendingAccount*>(data));
  std::optional<std::string> account;
  // The entry owns this text, so it is copied before the destroy below takes the entry away.
  if (response == GTK_RESPONSE_ACCEPT) account = gtk_entry_get_text(pending->entry);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Runs once the dialog is gone; every response other than accept arrives here with no account.
  pending->answer(std::move(account));
}

void onAccountChanged(GtkEditable* editable, gpointer dialog) {
  const bool typed = gtk_entry_get_text_length(GTK_ENTRY(editable)) > 0;
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, typed);
}

}  // namespace

void askSignIn(const std::string& kitName, std::function<void(std::optional<std::string> account)> answer) {
  const std::string title = kitName + "授权登录";
  GtkWidget* dialog = gtk_dialog_new_with_buttons(title.c_str(), nullptr, GTK_DIALOG_MODAL, "取消", GTK_RESPONSE_REJECT,
                                                  "授权并登录", GTK_RESPONSE_ACCEPT, nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  const std::string prompt = "KuvKuv将使用你的" + kitName + "帐号登录";
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new(prompt.c_str()));
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), "帐号");
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_container_add(GTK_CONTAINER(area), entry);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The entry starts empty without emitting "changed", so the button's first state has to be set
  // by hand.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, FALSE);
  g_signal_connect(entry, "changed", G_CALLBACK(onAccountChanged), dialog);
  // The pending answer is owned by the signal handler, which runs once: on a button or on close.
  auto pending = std::make_unique<PendingAccount>(PendingAccount{std::move(answer), GTK_ENTRY(entry)});
  g_signal_connect(dialog, "response", G_CALLBACK(onSignInResponse), pending.release());
  gtk_widget_show_all(dialog);
}

}  // namespace platform::ui::desktop
