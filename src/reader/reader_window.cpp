/*
 * Opens, reuses or replaces the single reader window. open_reader_window checks the address on the
 * calling thread, records the option key in READER_CONFIG_KEY, and fills WindowOptions with the
 * init script and a navigation hook. It then asks the main thread to reuse or close any open
 * window. After a close, it sleeps kCloseWait on the worker thread and has the main thread build
 * the window anew under the same label.
 */
#include "reader/reader_window.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/json_writer.h"
#include "net/url.h"
#include "reader/adblock_script.h"
#include "reader/page_translation.h"
#include "reader/translation_bar.h"
#include "reader/whitelist_hosts.h"
#include "shell/main_thread.h"

namespace zelvra {

LockedText READER_CONFIG_KEY;

namespace {

constexpr std::chrono::milliseconds kCloseWait{140};

const char* flag(bool value) { return value ? "true" : "false"; }

// The reason an address did not parse, in the URL parser's terms.
std::string parse_failure(std::string_view address) {
  const auto colon = address.find(':');
  // A colon after a non-empty prefix with no '/', '?' or '#' counts as a scheme. So "ht tp:x" is
  // reported as an invalid URL, while "/a:b" and "example.com/x" are reported as relative.
  const bool has_scheme = colon != std::string_view::npos && colon > 0 &&
                          address.substr(0, colon).find_first_of("/?#") == std::string_view::npos;
  return has_scheme ? "invalid URL" : "relative URL without a base";
}

enum class Slot { Empty, Reused, Closed };

// Main thread: reuses the open window for the same options, or asks it to close for others.
Slot reuse_or_close(const std::string& address, const std::string& title, bool changed) {
  Windows& all = windows();
  const auto label = find_reader_window(all);
  if (!label) return Slot::Empty;
  // Reuse only changes the title and address, while the init script and navigation hook are fixed
  // when the window is built, so changed options need a new window.
  if (changed) {
    all.close(*label);
    return Slot::Closed;
  }
  all.set_title(*label, title);
  all.navigate(*label, address);
  all.unminimize(*label);
  all.show(*label);
  all.focus(*label);
  return Slot::Reused;
}

}  // namespace

bool LockedText::exchange(std::string text) {
  std::lock_guard lock(mutex_);
  // The comparison is made before the new text is moved in.
  const bool changed = text != text_;
  text_ = std::move(text);
  return changed;
}

std::string LockedText::get() const {
  std::lock_guard lock(mutex_);
  return text_;
}

std::string reader_option_key(const ReaderWindowRequest& request) {
  std::string key;
  key += flag(request.adblock);
  key += '|';
  key += flag(request.auto_translate);
  key += '|';
  key += flag(request.translation_bar);
  key += '|';
  JsonWriter(key).string_list(request.whitelist);
  return key;
}

std::string reader_init_script(const ReaderWindowRequest& request) {
  std::string script;
  if (request.adblock) script = adblock_script(whitelist_hosts(request.whitelist));
  if (request.translation_bar) {
    script += '\n';
    script += translation_bar_script(request.auto_translate);
  }
  return script;
}

std::optional<std::string_view> find_reader_window(const Windows& windows) {
  if (!windows.exists(kReaderLabel)) return std::nullopt;
  return kReaderLabel;
}

Status open_reader_window(const ReaderWindowRequest& request, const Endpoints& endpoints) {
  auto url = Url::parse(request.url);
  if (!url) return Error{"URL inválida: " + parse_failure(request.url)};
  if (url->scheme() != "http" && url->scheme() != "https") return Error{"Solo se permiten enlaces http/https"};

  // Stored before any window work, so a failed build still leaves this key recorded.
  const bool changed = READER_CONFIG_KEY.exchange(reader_option_key(request));

  WindowOptions options;
  options.label = std::string(kReaderLabel);
  options.url = url->href();
  options.title = request.title;
  options.width = kReaderWidth;
  options.height = kReaderHeight;
  options.min_width = kReaderMinWidth;
  options.min_height = kReaderMinHeight;
  options.init_script = reader_init_script(request);
  if (request.translation_bar) {
    // The hook holds its own copy of endpoints, so it does not depend on the caller's object after
    // this call returns.
    options.on_navigation = [endpoints](const std::string& uri) { return on_reader_navigation(uri, endpoints); };
  } else {
    // No translations here, but the same rule on where the window may go.
    options.on_navigation = [](const std::string& uri) { return reader_may_visit(uri); };
  }

  try {
    const Slot slot = call_on_main([&] { return reuse_or_close(options.url, options.title, changed); });
    if (slot == Slot::Reused) return {};
    // The wait runs on this worker thread, which leaves the main thread free to carry out the
    // close before the build is queued.
    if (slot == Slot::Closed) std::this_thread::sleep_for(kCloseWait);
    auto error = call_on_main([&] { return windows().build(options); });
    if (error) return Error{"No se pudo abrir ventana lectora: " + *error};
  } catch (const std::exception& e) {
    return Error{std::string("No se pudo abrir ventana lectora: ") + e.what()};
  }
  return {};
}

}  // namespace zelvra
