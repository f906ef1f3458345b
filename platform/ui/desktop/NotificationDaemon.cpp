/*
 * Finds out whether notifications can be shown by asking the session bus itself over a connection
 * of its own. notificationDaemonAvailable connects to the address from sessionBusAddress, asks
 * hasOwner and, only if that says no, isActivatable, then closes the connection. A missing address
 * or failed connection means no, and so does a failed call for its question.
 */
#include "platform/ui/desktop/NotificationDaemon.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/desktop/GObjectRef.h"

namespace platform::ui::desktop {

namespace {

constexpr char kNotificationsName[] = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 2000;

// The session bus's address without autolaunch: the environment's, else the user's runtime
// bus socket when there is one.
std::string sessionBusAddress() {
  // A variable that is set but empty counts as unset and falls through to the socket.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    std::error_code ec;
    if (std::filesystem::exists(socket, ec)) return "unix:path=" + socket.string();
  }
  return {};
}

// Calls one method of the bus itself; the reply or null.
GVariant* callBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
  // GLib checks the reply against replyType and returns null on a mismatch, so callers can unpack
  // it unchecked. The caller must unref the reply; floating parameters are consumed.
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                     kCallTimeoutMs, nullptr, nullptr);
}

bool hasOwner(GDBusConnection* bus) {
  GVariant* reply = callBus(bus, "NameHasOwner", g_variant_new("(s)", kNotificationsName), "(b)");
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

bool isActivatable(GDBusConnection* bus) {
  GVariant* reply = callBus(bus, "ListActivatableNames", nullptr, "(as)");
  if (!reply) return false;
  bool found = false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  // "&s" lends a pointer into the reply, so names are not freed and the reply must outlive the
  // loop.
  const gchar* name = nullptr;
  while (!found && g_variant_iter_next(names, "&s", &name)) found = std::string(name) == kNotificationsName;
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return found;
}

}  // namespace

bool notificationDaemonAvailable() {
  const std::string address = sessionBusAddress();
  if (address.empty()) return false;
  GError* error = nullptr;
  // A private connection rather than GLib's shared one, so closing it below cuts off nobody else.
  GObjectRef<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (error) g_error_free(error);
  if (!bus) return false;
  const bool available = hasOwner(bus.get()) || isActivatable(bus.get());
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  return available;
}

}  // namespace platform::ui::desktop
