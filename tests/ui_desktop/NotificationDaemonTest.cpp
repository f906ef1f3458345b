// Whether the desktop can show notifications, answered by a real private session bus
// (GTestDBus runs its own dbus-daemon) on which a stand-in daemon takes the notification name.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/desktop/NotificationDaemon.h"
#include "support/TestSupport.h"

namespace {

using platform::ui::desktop::notificationDaemonAvailable;

// Sets or clears an environment variable for the life of the object.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Asks the bus for (or gives back) a well-known name on `connection`; answers the bus's code.
guint32 nameCall(GDBusConnection* connection, const char* method, GVariant* parameters) {
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!reply) return 0;
  guint32 code = 0;
  g_variant_get(reply, "(u)", &code);
  g_variant_unref(reply);
  return code;
}

}  // namespace

TEST(NotificationDaemon, TheAnswerFollowsWhetherADaemonHoldsItsNameOnTheSessionBus) {
  testsupport::TempDir runtime;  // no "bus" socket in it
  EnvOverride runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  const std::string address = g_test_dbus_get_bus_address(bus);
  ASSERT_FALSE(address.empty());
  EnvOverride busAddress("DBUS_SESSION_BUS_ADDRESS", address);

  EXPECT_FALSE(notificationDaemonAvailable());  // a bus, but no daemon

  GError* error = nullptr;
  GDBusConnection* daemon = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_TRUE(daemon) << (error ? error->message : "");
  constexpr guint32 kPrimaryOwner = 1;
  constexpr guint32 kReleased = 1;
  ASSERT_EQ(nameCall(daemon, "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u)), kPrimaryOwner);
  EXPECT_TRUE(notificationDaemonAvailable());

  ASSERT_EQ(nameCall(daemon, "ReleaseName", g_variant_new("(s)", "org.freedesktop.Notifications")), kReleased);
  EXPECT_FALSE(notificationDaemonAvailable());

  g_dbus_connection_close_sync(daemon, nullptr, nullptr);
  g_object_unref(daemon);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

TEST(NotificationDaemon, WithoutASessionBusTheAnswerIsNoAndNoBusIsStarted) {
  testsupport::TempDir runtime;
  EnvOverride runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
  EnvOverride busAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  EXPECT_FALSE(notificationDaemonAvailable());
  // An address no daemon listens on.
  EnvOverride deadAddress("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime.path() / "none").string());
  EXPECT_FALSE(notificationDaemonAvailable());
}
