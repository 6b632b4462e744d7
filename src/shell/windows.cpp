#include "shell/windows.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <stdexcept>

#include "net/url.h"
#include "shell/failure_panel.h"
#include "shell/gobject_ptr.h"
#include "shell/page_recovery.h"

namespace zelvra {

struct Windows::Entry {
  Windows* owner = nullptr;
  std::string label;
  GtkWidget* window = nullptr;  // a toplevel: GTK holds it until it is destroyed
  GtkWidget* stack = nullptr;   // the window's child: the page, or the failure panel
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager;
  Policy policy;
  bool sees_new_windows = false;

  // The address last asked for, and whether that navigation has yet to commit: when the page
  // process ends before it has, that address is what loads again, not the page before it.
  std::string address;
  bool address_unsettled = false;
  std::shared_ptr<PageLife> page_life = std::make_shared<PageLife>();
  PageRecovery recovery;
  guint reload_source = 0;  // a reload waiting for the main loop
  std::string recovered_script;
  // `recovered_script` while it waits for the reloaded document; dropped once that has loaded or
  // failed, when the window gives up, and when another page is asked for.
  WebKitUserScript* pending_script = nullptr;

  ~Entry() {
    if (reload_source) g_source_remove(reload_source);
    if (pending_script) webkit_user_script_unref(pending_script);
  }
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
  // An address asked for that this window refuses or downloads never commits.
  if (!new_window && answer != Windows::PolicyAnswer::go && uri && entry->address == uri) {
    entry->address_unsettled = false;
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

constexpr const char* kPageChild = "pagina";
constexpr const char* kFailureChild = "fallo";

bool failure_shown(const Windows::Entry& entry) {
  const char* shown = gtk_stack_get_visible_child_name(GTK_STACK(entry.stack));
  return shown && std::string_view(shown) == kFailureChild;
}

void show_page(Windows::Entry& entry) {
  gtk_stack_set_visible_child_name(GTK_STACK(entry.stack), kPageChild);
}

// Takes away the one-off mark of a reloaded page, so that no later document gets it.
void drop_recovered_mark(Windows::Entry& entry) {
  if (!entry.pending_script) return;
  webkit_user_content_manager_remove_script(entry.content_manager.get(), entry.pending_script);
  webkit_user_script_unref(entry.pending_script);
  entry.pending_script = nullptr;
}

void cancel_pending_reload(Windows::Entry& entry) {
  if (!entry.reload_source) return;
  g_source_remove(entry.reload_source);
  entry.reload_source = 0;
}

// Loads the window's page again in a new page process, with the one-off mark that lets the page
// know it came back. What the window showed is its current history entry (client-side route
// changes included), reloaded in place so that the history stays as it was; an address asked for
// that had not committed yet, or the address last asked for when there is no history, loads anew.
void reload_page(Windows::Entry& entry) {
  if (!entry.recovered_script.empty() && !entry.pending_script) {
    entry.pending_script =
        webkit_user_script_new(entry.recovered_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(entry.content_manager.get(), entry.pending_script);
  }
  show_page(entry);
  WebKitBackForwardListItem* shown =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(entry.view));
  if (shown && !entry.address_unsettled) {
    webkit_web_view_reload(entry.view);
  } else {
    webkit_web_view_load_uri(entry.view, entry.address.c_str());
  }
}

gboolean on_reload_due(gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  entry->reload_source = 0;
  reload_page(*entry);
  return G_SOURCE_REMOVE;
}

void retry_after_failure(Windows::Entry& entry) {
  entry.recovery.reset();
  reload_page(entry);
}

void show_failure_panel(Windows::Entry& entry) {
  cancel_pending_reload(entry);
  drop_recovered_mark(entry);  // whatever loads next did not come back from the failure
  if (!gtk_stack_get_child_by_name(GTK_STACK(entry.stack), kFailureChild)) {
    GtkWidget* panel = make_failure_panel([e = &entry] { retry_after_failure(*e); });
    gtk_stack_add_named(GTK_STACK(entry.stack), panel, kFailureChild);
  }
  gtk_stack_set_visible_child_name(GTK_STACK(entry.stack), kFailureChild);
}

// Why a page process ended, as WebKit tells it, in words for the log.
const char* end_reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "límite de memoria";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "terminado por el programa";
    case WEBKIT_WEB_PROCESS_CRASHED:
    default:
      return "fallo del proceso";
  }
}

void on_page_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  try {
    // Answers still on their way to the old page have nobody to reach now.
    entry->page_life = std::make_shared<PageLife>();
    const auto action = entry->recovery.after_end(PageRecovery::Clock::now());
    const bool reload = action == PageRecovery::Action::reload;
    std::fprintf(stderr, "zelvra: la ventana '%s' perdió su proceso de página (%s); %s\n", entry->label.c_str(),
                 end_reason_text(reason),
                 reload ? "se vuelve a cargar" : "terminó varias veces seguidas, se muestra el aviso con Reintentar");
    std::fflush(stderr);
    if (!reload) {
      show_failure_panel(*entry);
    } else if (!entry->reload_source) {
      // Not from inside WebKit's own signal: the reload starts a new process.
      entry->reload_source = g_idle_add(on_reload_due, entry);
    }
  } catch (...) {
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) entry->address_unsettled = false;
  // Also after a load that failed, or that a newer one took the place of.
  if (event == WEBKIT_LOAD_FINISHED) drop_recovered_mark(*entry);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*, gpointer data) {
  auto* entry = static_cast<Windows::Entry*>(data);
  if (failing_uri && entry->address == failing_uri) entry->address_unsettled = false;
  return FALSE;  // WebKit goes on as usual (its error page)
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
  entry->address = *address;
  entry->address_unsettled = true;
  entry->recovered_script = options.recovered_script;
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
  entry->stack = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(entry->stack), GTK_WIDGET(entry->view), kPageChild);
  gtk_container_add(GTK_CONTAINER(window), entry->stack);

  Entry* raw = entry.get();
  g_signal_connect(entry->view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(entry->view, "web-process-terminated", G_CALLBACK(on_page_process_ended), raw);
  g_signal_connect(entry->view, "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(entry->view, "load-failed", G_CALLBACK(on_load_failed), raw);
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
  return apply(label, [&](Entry& e) {
    e.address = *address;
    e.address_unsettled = true;
    // It wins over a reload still to come, and is no page that came back from a failure.
    cancel_pending_reload(e);
    drop_recovered_mark(e);
    if (failure_shown(e)) e.recovery.reset();  // a new request starts afresh
    show_page(e);
    webkit_web_view_load_uri(e.view, address->c_str());
  });
}

std::weak_ptr<const PageLife> Windows::page_life(std::string_view label) const {
  Entry* e = find_entry(windows_, label);
  if (!e) return {};
  return e->page_life;
}

bool Windows::showing_failure(std::string_view label) const {
  const Entry* e = find_entry(windows_, label);
  return e && failure_shown(*e);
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
