/*
 * Builds the web context whose website data manager keeps data under data_dir / "webview" and its
 * cache in that folder's "cache", with cookies stored persistently in "cookies.sqlite" there as
 * SQLite. The manager and the context are adopted as owned references.
 */
#include "shell/web_context.h"

#include <webkit2/webkit2.h>

namespace zelvra {

GObjectPtr<WebKitWebContext> make_web_context(const std::filesystem::path& data_dir) {
  const std::filesystem::path root = data_dir / "webview";
  const std::string data = root.string();
  const std::string cache = (root / "cache").string();
  auto manager = adopt_object(webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                              "base-cache-directory", cache.c_str(), nullptr));
  const std::string cookies = (root / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return adopt_object(webkit_web_context_new_with_website_data_manager(manager.get()));
}

}  // namespace zelvra
