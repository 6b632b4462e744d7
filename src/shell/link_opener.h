// The link opener: hands web, mail and telephone addresses to the system's default handler.
//
// It is the shell's one plugin. Its operation "opener:open" ({url}) is what the pages call; its page
// script makes a click on a link with target "_blank" whose address starts with "http://",
// "https://", "mailto:" or "tel:" go through that operation instead of opening a window. Every
// address passes the configuration's address check first; a refused one is never launched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

// Launches an address; returns the error text on failure.
using UriLauncher = std::function<std::optional<std::string>(const std::string& uri)>;

// The system's default handler for the address's scheme (main thread only).
UriLauncher system_uri_launcher();

class LinkOpener {
 public:
  explicit LinkOpener(UriLauncher launcher = system_uri_launcher()) : launcher_(std::move(launcher)) {}

  // Checks and launches; returns the error text when the address is refused or launching fails.
  std::optional<std::string> open(const std::string& url) const;

  // The script the opener contributes to the main window's pages. It uses window.__ZELVRA__.
  static std::string_view page_script();

 private:
  UriLauncher launcher_;
};

}  // namespace zelvra
