/*
 * Lets one process per application id act as the primary and passes the requests of later starts
 * to it through GApplication. claim registers the id and settles the role: alone when the id is
 * invalid or registering fails, handed over when another process holds it, otherwise primary. A
 * handed-over start sends its URLs, room and activation; the primary's signal handlers receive
 * them and post the work to the main run loop. The activate and room handlers read the listeners
 * through a raw pointer to Parts, so its address must stay fixed while they are connected.
 */
#include "platform/ui/desktop/SingleInstance.h"

#include <gio/gio.h>

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/desktop/GObjectRef.h"

namespace platform::ui::desktop {

// What a claim holds on to. A handler id of 0 means the signal was never connected, which is how
// the destructor tells what to undo.
struct SingleInstance::Parts {
  GObjectRef<GApplication> application;
  gulong openHandler = 0;
  gulong activateHandler = 0;
  GObjectRef<GSimpleAction> roomAction;
  gulong roomHandler = 0;
  Listeners listeners;
};

namespace {

// The primary's "open": each URL goes to the application in a turn of the run loop, not inside
// GLib's dispatch.
void onOpen(GApplication* /*application*/, GFile** files, gint count, const gchar* /*hint*/, gpointer /*data*/) {
  for (gint i = 0; i < count; ++i) {
    const GString_ uri(g_file_get_uri(files[i]));
    if (!uri) continue;
    // The URL is copied into the closure because `uri` is freed at the end of this pass, before
    // the posted work runs.
    platform::RunLoop::main().postAsync(
        [url = std::string(uri.get())] { platform::ui::Application::shared().handleIncomingURL(url, "desktop"); });
  }
}

// The primary's "activate": a later start asked it forward.
void onActivateSignal(GApplication* /*application*/, gpointer data) {
  const auto* parts = static_cast<const SingleInstance::Parts*>(data);
  if (parts->listeners.onActivate) platform::RunLoop::main().postAsync(parts->listeners.onActivate);
}

constexpr char kEnterRoomAction[] = "enter-room";

// The primary's "enter-room": a later start was given a room.
void onEnterRoom(GSimpleAction* /*action*/, GVariant* parameter, gpointer data) {
  const auto* parts = static_cast<const SingleInstance::Parts*>(data);
  // g_variant_get_string needs a string variant, so a missing or differently typed parameter drops
  // the request.
  if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) || !parts->listeners.onRoom) return;
  // The closure carries its own copies of the listener and the room, so it needs neither the parts
  // nor the variant when it runs.
  platform::RunLoop::main().postAsync([onRoom = parts->listeners.onRoom, roomId = std::string(g_variant_get_string(
                                                                             parameter, nullptr))] { onRoom(roomId); });
}

}  // namespace

SingleInstance::SingleInstance(std::unique_ptr<Parts> parts, Role role) : parts_(std::move(parts)), role_(role) {}

SingleInstance::~SingleInstance() {
  // Disconnecting comes before parts_ is released, since two of the handlers hold a raw pointer
  // into it. Only the primary has ids to disconnect; in the other roles all three are 0.
  if (parts_ && parts_->application && parts_->openHandler != 0) {
    g_signal_handler_disconnect(parts_->application.get(), parts_->openHandler);
  }
  if (parts_ && parts_->application && parts_->activateHandler != 0) {
    g_signal_handler_disconnect(parts_->application.get(), parts_->activateHandler);
  }
  if (parts_ && parts_->roomAction && parts_->roomHandler != 0) {
    g_signal_handler_disconnect(parts_->roomAction.get(), parts_->roomHandler);
  }
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& applicationId, const Handover& handover,
                                                      Listeners listeners) {
  const auto& urls = handover.urls;
  auto parts = std::make_unique<Parts>();
  parts->listeners = std::move(listeners);
  // Checked first because g_application_new requires a valid id; with a bad one the start carries
  // on alone, without touching the bus.
  if (!g_application_id_is_valid(applicationId.c_str())) {
    platform::Log::warn("single instance: \"%s\" is no application id", applicationId.c_str());
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(parts), Role::kAlone));
  }
  parts->application.reset(g_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN));
  // The action is exported when the application registers as the primary; a later start
  // activates the primary's through the bus.
  parts->roomAction.reset(g_simple_action_new(kEnterRoomAction, G_VARIANT_TYPE_STRING));
  g_action_map_add_action(G_ACTION_MAP(parts->application.get()), G_ACTION(parts->roomAction.get()));
  GError* error = nullptr;
  if (!g_application_register(parts->application.get(), nullptr, &error)) {
    platform::Log::info("single instance: alone (%s)", error ? error->message : "no session bus");
    if (error) g_error_free(error);
    parts->application.reset();
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(parts), Role::kAlone));
  }
  GApplication* application = parts->application.get();
  // Being remote means another process owns the id, so open, the action and activate below are
  // forwarded to it instead of being emitted here.
  if (g_application_get_is_remote(application)) {
    // All URLs travel in one open call: three URLs reach the primary's onOpen as a count of 3 and
    // become three posts.
    if (!urls.empty()) {
      std::vector<GFile*> files;
      files.reserve(urls.size());
      for (const auto& url : urls) files.push_back(g_file_new_for_uri(url.c_str()));
      g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
      for (auto* file : files) g_object_unref(file);
    }
    if (!handover.roomId.empty()) {
      g_action_group_activate_action(G_ACTION_GROUP(application), kEnterRoomAction,
                                     g_variant_new_string(handover.roomId.c_str()));
    }
    // Sent even with no URL and no room, so a plain second start still reaches the primary's
    // activate handler.
    g_application_activate(application);
    // The calls go out before this start exits.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
      // GLib only queues the messages; the flush blocks until they are written out, not until the
      // primary has acted on them.
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(parts), Role::kHandedOver));
  }
  // Takes no user data, as onOpen goes through the shared Application rather than the listeners.
  parts->openHandler = g_signal_connect(application, "open", G_CALLBACK(onOpen), nullptr);
  // The parts stay where they are when the unique_ptr moves into the object.
  parts->activateHandler = g_signal_connect(application, "activate", G_CALLBACK(onActivateSignal), parts.get());
  parts->roomHandler = g_signal_connect(parts->roomAction.get(), "activate", G_CALLBACK(onEnterRoom), parts.get());
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(parts), Role::kPrimary));
}

}  // namespace platform::ui::desktop
