// The program's one web context: website data (local storage, caches) and cookies persist under
// the data folder, in "webview/", so sign-ins to outlets survive restarts. Every window shares it.
#pragma once

#include <filesystem>

#include "shell/gobject_ptr.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace zelvra {

GObjectPtr<WebKitWebContext> make_web_context(const std::filesystem::path& data_dir);

}  // namespace zelvra
