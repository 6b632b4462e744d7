/*
 * Hands addresses to the system: system_uri_launcher wraps GIO's default-handler launch and turns
 * a failure into error text. LinkOpener::open runs opener_accepts before the launcher, so a
 * refused address never reaches it.
 */
#include "shell/link_opener.h"

#include <gio/gio.h>

#include "shell/app_config.h"
#include "shell/gobject_ptr.h"

namespace zelvra {

UriLauncher system_uri_launcher() {
  return [](const std::string& uri) -> std::optional<std::string> {
    GErrorOut error;
    // Success means no error text; no launch context is passed.
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) return std::nullopt;
    return std::string("No se pudo abrir ") + uri + ": " + error.message();
  };
}

std::optional<std::string> LinkOpener::open(const std::string& url) const {
  if (!opener_accepts(url)) return "Not allowed to open url " + url;
  if (!launcher_) return "No handler to open url " + url;
  return launcher_(url);
}

// The script skips clicks the page already handled, climbs from a text node to its element, and
// only reroutes "_blank" links whose address matches the scheme pattern. A failed invoke is
// ignored.
std::string_view LinkOpener::page_script() {
  return R"js(
(function () {
  'use strict';
  var shell = window.__ZELVRA__;
  if (!shell) return;
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented) return;
    var node = event.target;
    while (node && node.nodeType !== 1) node = node.parentNode;
    var link = node && node.closest ? node.closest('a') : null;
    if (!link || link.target !== '_blank') return;
    var url = typeof link.href === 'string' ? link.href : '';
    if (!/^(https?:\/\/|mailto:|tel:)/.test(url)) return;
    event.preventDefault();
    shell.invoke('opener:open', { url: url }).catch(function () {});
  });
})();
)js";
}

}  // namespace zelvra
