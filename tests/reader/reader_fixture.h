// The real shell with the reader wired in as the program's entry does it, the real dispatcher on a
// small database, a loopback translation endpoint, and loopback outlet sites under made-up host
// names: the web view reaches every site through a loopback proxy, so "www.diario.test" and
// "blog.diario.test" are sites of their own without any name resolution.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "reader/reader_window.h"
#include "shell/gobject_ptr.h"
#include "shell_harness.h"
#include "storage/app_state.h"
#include "translate/translate_fixture.h"

namespace zelvra::testing {

// Outlet pages by path (the same on every host); also the web view's proxy. It takes a request
// target exactly as sent (a stray "%" or an escape that is not UTF-8 included), as outlet sites do.
class SiteServer {
 public:
  SiteServer();
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // `html` at `path` on every host.
  void page(const std::string& path, std::string html);
  // The proxy address ("http://127.0.0.1:PORT").
  const std::string& address() const { return address_; }
  // "host/path?query" of every request (the path and query as sent), in arrival order.
  std::vector<std::string> requests() const;

  struct Shared;  // the pages and the log, shared with the connections being answered

 private:
  GObjectPtr<GSocketService> service_;
  std::shared_ptr<Shared> shared_;
  std::string address_;
};

class ReaderTest : public ShellTest {
 protected:
  static constexpr const char* kReader = "lector-mirvale";

  void SetUp() override;
  // Starts the shell with the dispatcher and the reader, and routes the web view through the sites.
  void start_reader();

  // Runs the settings row `clave` = `valor`.
  void setting(const std::string& clave, const std::string& valor);
  void sql(const std::string& statement);
  std::string text_of(const std::string& query);

  PageResult open_article(const std::string& url, const std::string& titulo, const nlohmann::json& slug,
                          bool translated);
  PageResult open_login(const std::string& url, const std::string& nombre);

  // Waits until the reader window shows `url` and has loaded it.
  bool reader_at(const std::string& url);
  std::string reader_title();
  nlohmann::json in_reader(const std::string& body) { return run_script(body, kReader); }
  // Polls `condition` (a script expression) in the reader until it holds; its final value.
  nlohmann::json reader_wait(const std::string& condition, int timeout_ms = 20000);

  std::unique_ptr<SiteServer> site_;
  FakeTranslator translator_;
  AppState state_;
  std::unique_ptr<ShellReaderOpener> opener_;
};

}  // namespace zelvra::testing
