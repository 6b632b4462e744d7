#include "shell/windows.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdexcept>

#include "net/url.h"
#include "shell/gobject_ptr.h"

namespace zelvra {

struct Windows::Entry {
  Windows* owner = nullptr;
  std::string label;
  GtkWidget* window = nullptr;  // a toplevel: GTK holds it until it is destroyed
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager;
  Policy policy;
  bool sees_new_windows = false;
};

namespace {

Windows* running = nullptr;

// What a window loads for `url`: its serialisation by the program's URL parser, the same address
// the rest of the program reads; nothing when the parser refuses it. Escapes that do not decode to
// UTF-8 and a "%" that starts no escape stand, as in a browser.
std::optional<std::string> window_address(const std::string& url) {
  auto parsed = Url::parse(url);
  if (!parsed) return std::nullopt;
  return parsed->href();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !new_window) return FALSE;
  if (!entry->policy || (new_window && !entry->sees_new_windows)) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto answer = Windows::PolicyAnswer::stop;
  try {
    answer = entry->policy(uri ? uri : "", new_window, webkit_navigation_action_is_user_gesture(action));
  } catch (...) {
    answer = Windows::PolicyAnswer::stop;
  }
  if (new_window || answer == Windows::PolicyAnswer::stop) {
    webkit_policy_decision_ignore(decision);
  } else if (answer == Windows::PolicyAnswer::download) {
    webkit_policy_decision_download(decision);
  } else {
    webkit_policy_decision_use(decision);
  }
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  entry->owner->forget(entry);
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EvaluationDone> done(static_cast<EvaluationDone*>(data));
  GErrorOut error;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
  if (!*done) return;
  try {
    if (!value) {
      (*done)(false, error.message());
      return;
    }
    GCharPtr json(jsc_value_to_json(value.get(), 0));
    (*done)(true, json ? json.get() : "null");
  } catch (...) {
  }
}

}  // namespace

Windows::Windows(WebKitWebContext* context) : context_(context) { running = this; }

Windows::~Windows() {
  tearing_down_ = true;
  std::vector<GtkWidget*> open;
  for (auto& [label, entry] : windows_) open.push_back(entry->window);
  for (GtkWidget* w : open) gtk_widget_destroy(w);
  windows_.clear();
  if (running == this) running = nullptr;
}

Windows& windows() {
  if (!running) throw std::logic_error("no application is running");
  return *running;
}

std::optional<std::string> Windows::build(const WindowOptions& options) {
  Extras extras;
  if (options.on_navigation) {
    extras.policy = [hook = options.on_navigation](const std::string& uri, bool, bool) {
      return hook(uri) ? PolicyAnswer::go : PolicyAnswer::stop;
    };
  }
  return build(options, extras);
}

std::optional<std::string> Windows::build(const WindowOptions& options, const Extras& extras) {
  if (options.label.empty()) return std::string("a window needs a label");
  if (exists(options.label)) return "a window labelled '" + options.label + "' already exists";
  const auto address = window_address(options.url);
  if (!address) return "invalid address: " + options.url;

  auto entry = std::make_unique<Entry>();
  entry->owner = this;
  entry->label = options.label;
  entry->policy = extras.policy;
  entry->sees_new_windows = extras.content_manager != nullptr;
  entry->content_manager = extras.content_manager ? ref_object(extras.content_manager)
                                                  : adopt_object(webkit_user_content_manager_new());
  if (!options.init_script.empty()) {
    WebKitUserScript* script = webkit_user_script_new(options.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(entry->content_manager.get(), script);
    webkit_user_script_unref(script);
  }

  entry->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             entry->content_manager.get(), nullptr));
  entry->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(entry->window);
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  if (options.min_width > 0 || options.min_height > 0) {
    GdkGeometry limits{};
    limits.min_width = options.min_width;
    limits.min_height = options.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(entry->view));

  Entry* raw = entry.get();
  g_signal_connect(entry->view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(entry->window, "destroy", G_CALLBACK(on_destroy), raw);
  windows_.emplace(options.label, std::move(entry));

  webkit_web_view_load_uri(raw->view, address->c_str());
  gtk_widget_show_all(raw->window);
  return std::nullopt;
}

void Windows::forget(Entry* entry) {
  g_signal_handlers_disconnect_by_data(entry->view, entry);
  g_signal_handlers_disconnect_by_data(entry->window, entry);
  if (tearing_down_) return;  // the destructor clears the map itself
  const auto it = windows_.find(entry->label);
  if (it == windows_.end() || it->second.get() != entry) return;
  windows_.erase(it);
  if (windows_.empty() && on_last_closed_) on_last_closed_();
}

namespace {

Windows::Entry* find_entry(const std::map<std::string, std::unique_ptr<Windows::Entry>, std::less<>>& all,
                           std::string_view label) {
  const auto it = all.find(label);
  return it == all.end() ? nullptr : it->second.get();
}

}  // namespace

bool Windows::exists(std::string_view label) const { return find_entry(windows_, label) != nullptr; }

WebKitWebView* Windows::web_view(std::string_view label) const {
  Entry* e = find_entry(windows_, label);
  return e ? e->view : nullptr;
}

bool Windows::set_title(std::string_view label, const std::string& title) {
  return apply(label, [&](Entry& e) { gtk_window_set_title(GTK_WINDOW(e.window), title.c_str()); });
}

bool Windows::navigate(std::string_view label, const std::string& url) {
  const auto address = window_address(url);
  if (!address) return false;
  return apply(label, [&](Entry& e) { webkit_web_view_load_uri(e.view, address->c_str()); });
}

bool Windows::unminimize(std::string_view label) {
  return apply(label, [](Entry& e) { gtk_window_deiconify(GTK_WINDOW(e.window)); });
}

bool Windows::show(std::string_view label) {
  return apply(label, [](Entry& e) { gtk_widget_show(e.window); });
}

bool Windows::focus(std::string_view label) {
  return apply(label, [](Entry& e) { gtk_window_present(GTK_WINDOW(e.window)); });
}

bool Windows::close(std::string_view label) {
  return apply(label, [](Entry& e) { gtk_window_close(GTK_WINDOW(e.window)); });
}

bool Windows::evaluate(std::string_view label, const std::string& script, EvaluationDone done) {
  return apply(label, [&](Entry& e) {
    auto owned = std::make_unique<EvaluationDone>(std::move(done));
    webkit_web_view_evaluate_javascript(e.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, on_evaluated, owned.release());
  });
}

bool Windows::apply(std::string_view label, const std::function<void(Entry&)>& action) {
  Entry* e = find_entry(windows_, label);
  if (e) action(*e);
  return e != nullptr;
}

}  // namespace zelvra
