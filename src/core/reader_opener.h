// How the commands reach the reader window without knowing about windows: the program's entry hands
// the dispatcher an implementation built on the shell (ShellReaderOpener, reader/reader_window.h);
// tools and tests without a window hand none.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace zelvra {

// One opening of the reader window.
struct ReaderWindowRequest {
  std::string url;    // as the page gave it; the opener checks it
  std::string title;  // the window title, already composed
  bool adblock = false;
  std::vector<std::string> whitelist;  // the adblock_whitelist entries exactly as stored
  bool auto_translate = false;         // the page is translated as soon as it has loaded
  bool translation_bar = false;        // the translation bar and its navigation hook
};

class ReaderOpener {
 public:
  virtual ~ReaderOpener() = default;
  // Opens the reader window on `request.url`, reusing the open one when its options are the same.
  // Called on a worker thread. Errors: "URL inválida: {e}", "Solo se permiten enlaces http/https",
  // "No se pudo abrir ventana lectora: {e}".
  virtual Status open(const ReaderWindowRequest& request) = 0;
};

}  // namespace zelvra
