#include "reader_fixture.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace zelvra::testing {

SiteServer::SiteServer() : server_(adopt_object(soup_server_new(nullptr, nullptr))) {
  soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
  GErrorOut error;
  if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, error.out())) {
    throw std::runtime_error(error.message());
  }
  GSList* uris = soup_server_get_uris(server_.get());
  auto* uri = static_cast<GUri*>(uris->data);
  address_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void SiteServer::page(const std::string& path, std::string html) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(html);
}

std::vector<std::string> SiteServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SiteServer::on_request(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
  auto* self = static_cast<SiteServer*>(data);
  GUri* uri = soup_server_message_get_uri(msg);
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "/";
  std::string body;
  bool found = false;
  {
    std::lock_guard lock(self->mutex_);
    self->requests_.push_back(host + path);
    if (auto it = self->pages_.find(path); it != self->pages_.end()) {
      body = it->second;
      found = true;
    }
  }
  if (!found) {
    soup_server_message_set_status(msg, 404, nullptr);
    return;
  }
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, body.data(), body.size());
}

void ReaderTest::SetUp() {
  ShellTest::SetUp();
  if (IsSkipped()) return;
  READER_CONFIG_KEY.exchange("");
  state_.db_path = temp_ / "zelvra.db";
  // Every outside service points at loopback: nothing leaves this machine.
  state_.endpoints = translator_.endpoints();
  state_.endpoints.google_news = translator_.server().base();
  state_.endpoints.youtube = translator_.server().base();
  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(apply_schema(*conn).ok());
}

void ReaderTest::start_reader() {
  site_ = std::make_unique<SiteServer>();
  opener_ = std::make_unique<ShellReaderOpener>(state_.endpoints);
  start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
    return dispatch_command(state_, name, args, std::move(reply), opener_.get());
  });
  WebKitWebView* main = app_->windows().web_view(app_->main_label());
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(main);
  const char* const no_exceptions[] = {nullptr};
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
  if (!slug.is_null()) args["medioSlug"] = slug;
  return invoke("open_reader", args);
}

PageResult ReaderTest::open_login(const std::string& url, const std::string& nombre) {
  return invoke("open_outlet_login", {{"url", url}, {"nombre", nombre}});
}

bool ReaderTest::reader_at(const std::string& url) {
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
