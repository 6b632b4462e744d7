/*
 * Parses addresses with GLib's g_uri_split into a lower-cased scheme and host, then answers where
 * the main window may go. main_window_navigation checks in a fixed order, and the first match
 * wins: unparsable, new window, app content, app pages, the embed host, empty frames, then
 * external addresses the user started.
 */
#include "shell/navigation_policy.h"

#include <glib.h>

#include <string>

#include "shell/gobject_ptr.h"

namespace zelvra {
namespace {

struct SchemeAndHost {
  std::string scheme;  // lower case
  std::string host;    // lower case, empty when the address has none
};

bool split_uri(std::string_view uri, SchemeAndHost& out) {
  const std::string text(uri);
  gchar* scheme = nullptr;
  gchar* host = nullptr;
  const bool ok = g_uri_split(text.c_str(), G_URI_FLAGS_NONE, &scheme, nullptr, &host, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
  GCharPtr owned_scheme(scheme);
  GCharPtr owned_host(host);
  if (!ok || !scheme) return false;
  GCharPtr lower_scheme(g_ascii_strdown(scheme, -1));
  out.scheme = lower_scheme.get();
  if (host) {
    GCharPtr lower_host(g_ascii_strdown(host, -1));
    out.host = lower_host.get();
  }
  return true;
}

bool is_external_kind(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace

bool is_app_page(std::string_view uri) {
  SchemeAndHost parts;
  return split_uri(uri, parts) && parts.scheme == kAppScheme && parts.host == kAppHost;
}

bool is_app_content(std::string_view uri) {
  SchemeAndHost parts;
  if (!split_uri(uri, parts)) return false;
  // blob:zelvra://localhost/<uuid>: the address of the page that made it follows the scheme.
  return parts.scheme == "blob" && is_app_page(uri.substr(uri.find(':') + 1));
}

NavigationVerdict main_window_navigation(std::string_view uri, bool new_window, bool user_gesture) {
  SchemeAndHost parts;
  if (!split_uri(uri, parts)) return NavigationVerdict::refuse;
  const bool external = is_external_kind(parts.scheme);
  // Checked first, so even an app page asked for in a new window is refused, because "zelvra" is
  // not an external scheme.
  if (new_window) return external ? NavigationVerdict::open_externally : NavigationVerdict::refuse;
  // Checked before the app-page rule, since a blob address of the app's origin must become a
  // download.
  if (is_app_content(uri)) return NavigationVerdict::download;
  if (parts.scheme == kAppScheme && parts.host == kAppHost) return NavigationVerdict::allow;
  if (parts.scheme == "https" && parts.host == kYoutubeEmbedHost) return NavigationVerdict::allow;
  // Empty frames that pages and embedded players create for themselves.
  if (uri == "about:blank" || uri == "about:srcdoc") return NavigationVerdict::allow;
  if (external && user_gesture) return NavigationVerdict::open_externally;
  return NavigationVerdict::refuse;
}

}  // namespace zelvra
