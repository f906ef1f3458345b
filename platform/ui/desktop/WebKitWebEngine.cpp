#include "platform/ui/desktop/WebKitWebEngine.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <string>

#include "platform/RunLoop.h"
#include "platform/ui/desktop/GObjectRef.h"
#include "platform/ui/desktop/GlibLoop.h"

namespace platform::ui::desktop {

namespace {

// One process-wide context: every web view shares its cookies, and nothing is kept on disk (the
// shared cookie store is the client's own).
WebKitWebContext* sharedContext() {
  static WebKitWebContext* context = webkit_web_context_new_ephemeral();
  return context;
}

WebViewNavigationType navigationType(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return WebViewNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return WebViewNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return WebViewNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return WebViewNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return WebViewNavigationType::FormResubmitted;
    default:
      return WebViewNavigationType::Other;
  }
}

// A policy decision held until the client has answered; one that is never answered (the engine
// went, the loop closed) is refused.
class HeldDecision {
 public:
  explicit HeldDecision(WebKitPolicyDecision* decision) : decision_(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}
  ~HeldDecision() {
    if (decision_) webkit_policy_decision_ignore(decision_.get());
  }
  HeldDecision(const HeldDecision&) = delete;
  HeldDecision& operator=(const HeldDecision&) = delete;
  void use() {
    if (decision_) webkit_policy_decision_use(decision_.get());
    decision_.reset();
  }
  void ignore() {
    if (decision_) webkit_policy_decision_ignore(decision_.get());
    decision_.reset();
  }

 private:
  GObjectRef<WebKitPolicyDecision> decision_;
};

// A script's answer as text: strings as they are, undefined and null as "", anything else as
// JavaScript's String(value).
std::string scriptText(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
  GString_ text(jsc_value_to_string(value));
  return text ? std::string(text.get()) : std::string();
}

// The arguments as a GVariant dictionary (a{sv}); text is mended first (GVariant strings are
// UTF-8 without NUL characters: each NUL and each stray byte becomes U+FFFD).
GVariant* argumentsVariant(const ScriptArguments& args) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  for (const auto& arg : args) {
    GVariant* value = std::visit(
        [](const auto& v) -> GVariant* {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            GString_ valid(g_utf8_make_valid(v.data(), gssize(v.size())));
            return g_variant_new_string(valid.get());
          } else if constexpr (std::is_same_v<V, int64_t>) {
            return g_variant_new_int64(v);
          } else {
            return g_variant_new_double(v);
          }
        },
        arg.value);
    GString_ name(g_utf8_make_valid(arg.name.data(), gssize(arg.name.size())));
    g_variant_builder_add(&builder, "{sv}", name.get(), value);
  }
  return g_variant_builder_end(&builder);
}

// Whether the cookie's domain is a host name (not an address), so that it covers subdomains the
// way the shared store matches it.
bool isHostName(const std::string& domain) {
  if (domain.find(':') != std::string::npos) return false;
  return domain.find_first_not_of("0123456789.") != std::string::npos;
}

}  // namespace

struct WebKitWebEngine::Impl {
  WebKitWebEngine& owner;
  GObjectRef<WebKitWebView> view;
  unsigned loadSeq = 0;     // a newer load voids a load still waiting for its cookies
  bool failed = false;      // the load under way failed: no finish report
  std::string preApproved;  // a new-window URL the client allowed, loaded in place unasked

  explicit Impl(WebKitWebEngine& o) : owner(o) {
    view = retainObject(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(sharedContext())));
    WebKitSettings* settings = webkit_web_view_get_settings(view.get());
    // Software drawing: the same pictures under Xvfb and on a desktop.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // window.open reaches the policy signal (and the client) instead of being dropped silently.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    g_signal_connect(view.get(), "decide-policy", G_CALLBACK(&Impl::onDecidePolicy), this);
    g_signal_connect(view.get(), "load-changed", G_CALLBACK(&Impl::onLoadChanged), this);
    g_signal_connect(view.get(), "load-failed", G_CALLBACK(&Impl::onLoadFailed), this);
    g_signal_connect(view.get(), "create", G_CALLBACK(&Impl::onCreate), this);
  }

  ~Impl() {
    g_signal_handlers_disconnect_by_data(view.get(), this);
    webkit_web_view_stop_loading(view.get());
    GtkWidget* widget = GTK_WIDGET(view.get());
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
  }

  // Runs `fn(engine)` on a later turn of the run loop while the engine lives.
  template <class F>
  void post(F fn) {
    std::weak_ptr<WebKitWebEngine> weak = owner.weak_from_this();
    platform::RunLoop::main().postAsync([weak, fn = std::move(fn)]() mutable {
      if (auto self = weak.lock()) fn(*self);
    });
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own choice
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string url = uri ? uri : "";
    const WebViewNavigationType navType = navigationType(webkit_navigation_action_get_navigation_type(action));
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (!newWindow && !impl->preApproved.empty() && url == impl->preApproved) {
      impl->preApproved.clear();
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    auto held = std::make_shared<HeldDecision>(decision);
    impl->post([held, url = std::move(url), navType, newWindow](WebKitWebEngine& engine) {
      const bool allowed = !engine.client_ || engine.client_->engineShouldNavigate(URLRequest{url}, navType);
      if (!allowed || newWindow)
        held->ignore();
      else
        held->use();
      if (allowed && newWindow) {
        engine.impl_->preApproved = url;
        webkit_web_view_load_uri(engine.impl_->view.get(), url.c_str());
      }
    });
    return TRUE;
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
      impl->failed = false;
      impl->post([](WebKitWebEngine& engine) {
        if (engine.client_) engine.client_->engineDidStartLoad();
      });
    } else if (event == WEBKIT_LOAD_FINISHED && !impl->failed) {
      impl->post([](WebKitWebEngine& engine) {
        if (engine.client_) engine.client_->engineDidFinishLoad();
      });
    }
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->failed = true;
    // A navigation the client refused is not a failure of the page.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      return TRUE;
    }
    WebError report{g_quark_to_string(error->domain), error->code, error->message ? error->message : ""};
    impl->post([report = std::move(report)](WebKitWebEngine& engine) {
      if (engine.client_) engine.client_->engineDidFailLoad(report);
    });
    return TRUE;  // no error page of WebKit's own
  }

  // New windows are never opened: an allowed request loads in this view (onDecidePolicy).
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  void start(const WebLoad& load) {
    if (load.kind == WebLoad::Kind::HTMLString) {
      webkit_web_view_load_html(view.get(), load.html.c_str(), load.url.empty() ? nullptr : load.url.c_str());
    } else {
      webkit_web_view_load_uri(view.get(), load.url.c_str());
    }
  }
};

std::shared_ptr<WebKitWebEngine> WebKitWebEngine::make() { return std::make_shared<WebKitWebEngine>(PassKey{}); }

WebKitWebEngine::WebKitWebEngine(PassKey) : impl_(std::make_unique<Impl>(*this)) {}

WebKitWebEngine::~WebKitWebEngine() = default;

GtkWidget* WebKitWebEngine::widget() const { return GTK_WIDGET(impl_->view.get()); }

namespace {

// The cookies of one load on their way into WebKit's cookie manager; the load starts when the
// last one is in, unless a newer load came meanwhile.
struct CookieBatch {
  std::weak_ptr<WebKitWebEngine> engine;
  std::function<void()> start;
  std::size_t remaining = 0;
};

struct CookieAdd {
  std::shared_ptr<CookieBatch> batch;
};

void onCookieAdded(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CookieAdd> add(static_cast<CookieAdd*>(data));
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  if (--add->batch->remaining == 0 && add->batch->start) {
    auto start = std::move(add->batch->start);
    start();
  }
}

}  // namespace

void WebKitWebEngine::load(const WebLoad& load) {
  const unsigned seq = ++impl_->loadSeq;
  impl_->preApproved.clear();
  if (load.cookies.empty()) {
    impl_->start(load);
    return;
  }
  auto batch = std::make_shared<CookieBatch>();
  std::weak_ptr<WebKitWebEngine> weak = weak_from_this();
  batch->start = [weak, seq, load] {
    if (auto self = weak.lock(); self && self->impl_->loadSeq == seq) self->impl_->start(load);
  };
  batch->remaining = load.cookies.size();
  WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(sharedContext());
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (const auto& cookie : load.cookies) {
    const std::string domain =
        isHostName(cookie.domain) && cookie.domain.front() != '.' ? "." + cookie.domain : cookie.domain;
    const int maxAge = cookie.expiresDate > 0 ? std::max(1, int(std::lround(cookie.expiresDate - now))) : -1;
    SoupCookie* soup = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), domain.c_str(),
                                       cookie.path.empty() ? "/" : cookie.path.c_str(), maxAge);
    webkit_cookie_manager_add_cookie(manager, soup, nullptr, &onCookieAdded,
                                     std::make_unique<CookieAdd>(CookieAdd{batch}).release());
    soup_cookie_free(soup);
  }
}

void WebKitWebEngine::reload() { webkit_web_view_reload(impl_->view.get()); }

void WebKitWebEngine::stopLoading() {
  ++impl_->loadSeq;
  webkit_web_view_stop_loading(impl_->view.get());
}

bool WebKitWebEngine::isLoading() const { return webkit_web_view_is_loading(impl_->view.get()); }

bool WebKitWebEngine::canGoBack() const { return webkit_web_view_can_go_back(impl_->view.get()); }

void WebKitWebEngine::goBack() { webkit_web_view_go_back(impl_->view.get()); }

namespace {

// One script call in flight; shared with WebKit's callback, which may come after a time-out.
struct PendingScript {
  bool done = false;
  bool isCall = false;
  ScriptResult result;
};

void onScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PendingScript>> holder(static_cast<std::shared_ptr<PendingScript>*>(data));
  PendingScript& pending = **holder;
  GError* error = nullptr;
  WebKitWebView* view = WEBKIT_WEB_VIEW(source);
  JSCValue* value = pending.isCall ? webkit_web_view_call_async_javascript_function_finish(view, result, &error)
                                   : webkit_web_view_evaluate_javascript_finish(view, result, &error);
  if (value) {
    pending.result = ScriptResult{true, scriptText(value), {}};
    g_object_unref(value);
  } else {
    pending.result = ScriptResult{false, {}, error && error->message ? error->message : "script failed"};
  }
  if (error) g_error_free(error);
  pending.done = true;
}

ScriptResult waitForScript(const std::shared_ptr<PendingScript>& pending, GCancellable* cancellable, Duration timeout) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
  if (pumpGlibUntil([&] { return pending->done; }, deadline)) return pending->result;
  g_cancellable_cancel(cancellable);  // WebKit still calls back; `pending` outlives this call
  return ScriptResult{false, {}, "time-out"};
}

}  // namespace

ScriptResult WebKitWebEngine::evaluate(std::string_view script, Duration timeout) {
  auto pending = std::make_shared<PendingScript>();
  GObjectRef<GCancellable> cancellable(g_cancellable_new());
  webkit_web_view_evaluate_javascript(impl_->view.get(), script.data(), gssize(script.size()), nullptr, nullptr,
                                      cancellable.get(), &onScriptDone,
                                      std::make_unique<std::shared_ptr<PendingScript>>(pending).release());
  return waitForScript(pending, cancellable.get(), timeout);
}

ScriptResult WebKitWebEngine::callFunction(std::string_view body, const ScriptArguments& args, Duration timeout) {
  auto pending = std::make_shared<PendingScript>();
  pending->isCall = true;
  GObjectRef<GCancellable> cancellable(g_cancellable_new());
  webkit_web_view_call_async_javascript_function(
      impl_->view.get(), body.data(), gssize(body.size()), argumentsVariant(args), nullptr, nullptr, cancellable.get(),
      &onScriptDone, std::make_unique<std::shared_ptr<PendingScript>>(pending).release());
  return waitForScript(pending, cancellable.get(), timeout);
}

void WebKitWebEngine::setAppearance(bool opaque, std::optional<Color> background) {
  Color c = background.value_or(Color::white());
  if (!opaque) c = Color::clear();
  GdkRGBA rgba{c.r, c.g, c.b, c.a};
  webkit_web_view_set_background_color(impl_->view.get(), &rgba);
}

void WebKitWebEngine::setZoom(double zoom) { webkit_web_view_set_zoom_level(impl_->view.get(), zoom); }

}  // namespace platform::ui::desktop
