// The reader window: the program's second window, labelled "lector-mirvale", showing an outlet's
// own page (an article, or its site for signing in) in a web view on the program's shared web
// context, so sign-ins and cookies persist and every later reader window shares them. It has its
// own content manager and no bridge: a page shown here never reaches the commands, and the app
// scheme serves the main window only.
//
// There is at most one: an opening with the same options as the last one reuses the open window
// (title, address, brought to the front); an opening with other options closes it, waits 140 ms
// and builds a new one. The options are remembered in READER_CONFIG_KEY.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/reader_opener.h"
#include "core/result.h"
#include "net/endpoints.h"
#include "shell/windows.h"

namespace zelvra {

inline constexpr std::string_view kReaderLabel = "lector-mirvale";
inline constexpr int kReaderWidth = 1120;
inline constexpr int kReaderHeight = 780;
inline constexpr int kReaderMinWidth = 640;
inline constexpr int kReaderMinHeight = 480;

// One text behind a lock.
class LockedText {
 public:
  // Stores `text` and answers whether it differs from what was stored before.
  bool exchange(std::string text);
  std::string get() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// The option key of the last opening that passed the address checks, whether or not its window was
// then built; empty at start, never persisted.
extern LockedText READER_CONFIG_KEY;

// "adblock|auto_translate|translation_bar|whitelist": three "true"/"false" and the whitelist entries
// as given, as a compact JSON array. A sign-in window is "false|false|false|[]".
std::string reader_option_key(const ReaderWindowRequest& request);

// The script the window runs at the start of every top-level document: the ad-blocking script when
// asked for, then a line feed and the translation bar when asked for. Empty when neither is.
std::string reader_init_script(const ReaderWindowRequest& request);

// Opens the reader window as described above. Runs on a worker thread (the window work is done on
// the main thread). Errors: "URL inválida: {e}", "Solo se permiten enlaces http/https",
// "No se pudo abrir ventana lectora: {e}".
Status open_reader_window(const ReaderWindowRequest& request, const Endpoints& endpoints);

// The label of the open reader window, or nothing (never opened, or closed by the user). Main thread.
std::optional<std::string_view> find_reader_window(const Windows& windows);

// What the program's entry hands the commands: openings through open_reader_window, with
// page translations going to `endpoints`.
class ShellReaderOpener : public ReaderOpener {
 public:
  explicit ShellReaderOpener(Endpoints endpoints) : endpoints_(std::move(endpoints)) {}
  Status open(const ReaderWindowRequest& request) override { return open_reader_window(request, endpoints_); }

 private:
  Endpoints endpoints_;
};

}  // namespace zelvra
