// Serves the embedded pages on zelvra://localhost/ (a secure, CORS-enabled scheme).
//
// Each answer is status 200 with the file's content type both as the response's type and as a
// Content-Type header (the page router's fetch() only sees the header). Only the views that
// `may_serve` accepts get pages, and only from the host "localhost"; anything else is answered
// with an error.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "shell/page_table.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace zelvra {

using PageSource = std::function<std::optional<PageFile>(std::string_view request_path)>;

void serve_app_pages(WebKitWebContext* context, PageSource source, std::function<bool(WebKitWebView*)> may_serve);

}  // namespace zelvra
