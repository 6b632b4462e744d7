/*
 * Gives the reader tests a fixture and a small loopback HTTP server. SiteServer serves registered
 * HTML pages by path on a system-chosen loopback port and logs each request.
 * ReaderTest::start_reader makes that server the proxy of the main view's website data manager, so
 * any page loaded through it, whatever its host, is answered by SiteServer. The page table and
 * request log live in a mutex-guarded Shared block, reachable from the test thread and from the
 * service's connection threads through shared_ptr. SetUp prepares a fresh database with loopback
 * endpoints before start_reader starts the shell; sql, setting and text_of open their own
 * connection per call.
 */
#include "reader_fixture.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "commands/dispatcher.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace zelvra::testing {

// Pages are keyed by path without query; requests hold host plus target in arrival order. The
// mutex is needed because answer runs on service threads while tests read and register.
struct SiteServer::Shared {
  std::mutex mutex;
  std::map<std::string, std::string> pages;
  std::vector<std::string> requests;
};

namespace {

// The loop stops once the head reaches this size, so a head may exceed it by less than one
// 4096-byte read.
constexpr std::size_t kMaxHead = 64 * 1024;

// Reads up to the blank line that ends the request head; empty when the client sent none.
std::string read_head(GInputStream* in) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    const gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
    // End of stream or an error, including the socket timeout, yields an empty head, which answer
    // treats as no request and answers with nothing.
    if (n <= 0) return {};
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head;
}

// Answers one request on `connection`: the page at its path, or 404.
void answer(SiteServer::Shared& shared, GSocketConnection* connection) {
  // A 10-second timeout keeps a client that never ends its head from holding a service thread
  // indefinitely.
  g_socket_set_timeout(g_socket_connection_get_socket(connection), 10);
  const std::string head = read_head(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
  // Through the proxy: "GET http://host[:port]/path?query HTTP/1.1".
  const std::size_t first = head.find(' ');
  // The second space ends the request target; a head with fewer than two spaces gets no response.
  const std::size_t second = first == std::string::npos ? first : head.find(' ', first + 1);
  if (second == std::string::npos) return;
  std::string target = head.substr(first + 1, second - first - 1);
  std::string host;
  if (const std::size_t scheme = target.find("://"); scheme != std::string::npos) {
    const std::size_t slash = target.find('/', scheme + 3);
    host = target.substr(scheme + 3, slash == std::string::npos ? std::string::npos : slash - scheme - 3);
    host = host.substr(0, host.find(':'));
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  // The lookup ignores the query, so "/banner?red=x" finds the page at "/banner".
  const std::string path = target.substr(0, target.find('?'));

  std::string response;
  {
    std::lock_guard lock(shared.mutex);
    shared.requests.push_back(host + target);
    const auto it = shared.pages.find(path);
    const std::string body = it == shared.pages.end() ? std::string() : it->second;
    // A missing page gets 404 with an empty body but the same headers; exact Content-Length plus
    // Connection: close tell the client the response is complete.
    response = it == shared.pages.end() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
    response += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
  }
  g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), response.data(),
                            response.size(), nullptr, nullptr, nullptr);
  // Exactly one request is answered per connection.
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
}

// One connection, on a thread of the service. The connection's own reference keeps `shared` alive.
gboolean on_run(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  // Every exception is swallowed so none escapes into GLib's C callback; TRUE marks the connection
  // as handled.
  try {
    answer(**static_cast<std::shared_ptr<SiteServer::Shared>*>(data), connection);
  } catch (...) {
  }
  return TRUE;
}

// Destroy notify for the signal's user data: it takes back the heap shared_ptr and deletes it,
// dropping that reference to Shared.
void drop_shared(gpointer data, GClosure*) {
  std::unique_ptr<std::shared_ptr<SiteServer::Shared>> owned(static_cast<std::shared_ptr<SiteServer::Shared>*>(data));
}

}  // namespace

SiteServer::SiteServer()
    : service_(adopt_object(g_threaded_socket_service_new(16))), shared_(std::make_shared<Shared>()) {
  // GLib takes ownership of this heap copy as signal user data and frees it through drop_shared.
  auto handed = std::make_unique<std::shared_ptr<Shared>>(shared_);
  g_signal_connect_data(service_.get(), "run", G_CALLBACK(on_run), handed.release(), drop_shared, GConnectFlags{});
  GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  // Port 0 lets the system choose a free port; bound receives the address actually used, owned
  // through owned_bound.
  GObjectPtr<GSocketAddress> wanted(g_inet_socket_address_new(loopback.get(), 0));
  GSocketAddress* bound = nullptr;
  GErrorOut error;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), wanted.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &bound, error.out())) {
    throw std::runtime_error(error.message());
  }
  GObjectPtr<GSocketAddress> owned_bound(bound);
  address_ = "http://127.0.0.1:" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)));
  // Started only after the handler is connected and the address known, so no connection arrives
  // unanswered.
  g_socket_service_start(service_.get());
}

// Stops accepting and closes the listening socket; connections still being answered keep Shared
// alive.
SiteServer::~SiteServer() {
  g_socket_service_stop(service_.get());
  g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
}

// Replaces any page already at that path, and may be called while the server is answering.
void SiteServer::page(const std::string& path, std::string html) {
  std::lock_guard lock(shared_->mutex);
  shared_->pages[path] = std::move(html);
}

// Returns a copy taken under the lock, so the caller never reads while a connection thread
// appends.
std::vector<std::string> SiteServer::requests() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->requests;
}

void ReaderTest::SetUp() {
  ShellTest::SetUp();
  if (IsSkipped()) return;
  READER_CONFIG_KEY.exchange("");
  state_.db_path = temp_ / "zelvra.db";
  // Every outside service points at loopback: nothing leaves this machine.
  state_.endpoints = translator_.endpoints();
  // Both services go to the translator fixture's loopback server.
  state_.endpoints.google_news = translator_.server().base();
  state_.endpoints.youtube = translator_.server().base();
  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(apply_schema(*conn).ok());
}

void ReaderTest::start_reader() {
  // The server exists before start so its address is ready when the proxy is set below.
  site_ = std::make_unique<SiteServer>();
  opener_ = std::make_unique<ShellReaderOpener>(state_.endpoints);
  start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
    return dispatch_command(state_, name, args, std::move(reply), opener_.get());
  });
  WebKitWebView* main = app_->windows().web_view(app_->main_label());
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(main);
  const char* const no_exceptions[] = {nullptr};
  // With no exceptions every request, to any host including ads.test, goes to SiteServer, which is
  // why answer parses absolute-form targets.
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(site_->address().c_str(), no_exceptions);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
}

void ReaderTest::sql(const std::string& statement) {
  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  Status s = conn->exec(statement.c_str());
  ASSERT_TRUE(s.ok()) << statement << ": " << (s.ok() ? "" : s.error());
}

void ReaderTest::setting(const std::string& clave, const std::string& valor) {
  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  auto st = conn->prepare("INSERT OR REPLACE INTO ajustes (clave, valor) VALUES (?1, ?2)");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->bind_text(1, clave).ok());
  ASSERT_TRUE(st->bind_text(2, valor).ok());
  ASSERT_TRUE(st->run().ok());
}

// Returns the first column of the first row as text; each failure returns a bracketed marker
// instead, so a failed comparison shows which step went wrong.
std::string ReaderTest::text_of(const std::string& query) {
  auto conn = open_db(state_.db_path);
  if (!conn) return "<open>";
  auto st = conn->prepare(query);
  if (!st) return "<prepare>";
  auto row = st->step();
  if (!row || !*row) return "<no row>";
  auto v = st->text(0);
  return v ? *v : "<" + v.error() + ">";
}

PageResult ReaderTest::open_article(const std::string& url, const std::string& titulo, const nlohmann::json& slug,
                                    bool translated) {
  nlohmann::json args = {{"url", url}, {"titulo", titulo}, {"translated", translated}};
  // medioSlug is sent only when a slug is given; passing nullptr leaves it out.
  if (!slug.is_null()) args["medioSlug"] = slug;
  return invoke("open_reader", args);
}

PageResult ReaderTest::open_login(const std::string& url, const std::string& nombre) {
  return invoke("open_outlet_login", {{"url", url}, {"nombre", nombre}});
}

bool ReaderTest::reader_at(const std::string& url) {
  // Succeeds only once the reader view exists, shows exactly this URL and has stopped loading.
  return pump_until([&] {
    WebKitWebView* view = app_->windows().web_view(kReader);
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri && url == uri && !webkit_web_view_is_loading(view);
  });
}

std::string ReaderTest::reader_title() {
  WebKitWebView* view = app_->windows().web_view(kReader);
  if (!view) return "<no reader>";
  const char* title = gtk_window_get_title(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
  return title ? title : "";
}

nlohmann::json ReaderTest::reader_wait(const std::string& condition, int timeout_ms) {
  // The condition is pasted as a JavaScript expression and re-evaluated every 50 ms until it is
  // truthy or the deadline passes; the last value is returned, with undefined turned into null so
  // a JSON value comes back.
  return in_reader("const deadline = Date.now() + " + std::to_string(timeout_ms) +
                   ";\n"
                   "let value;\n"
                   "while (true) {\n"
                   "  value = (" + condition + ");\n"
                   "  if (value || Date.now() > deadline) return value === undefined ? null : value;\n"
                   "  await new Promise((r) => setTimeout(r, 50));\n"
                   "}");
}

}  // namespace zelvra::testing
