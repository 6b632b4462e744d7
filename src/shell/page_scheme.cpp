/*
 * Serves the app's pages over a custom scheme. serve_app_pages marks the scheme secure and
 * CORS-enabled, then registers on_request with a heap PageServer that the context owns and frees
 * through free_server. Each request passes three gates in order: the address must be an app page,
 * the view must pass may_serve, and the source must return a file. A request that fails any gate,
 * or throws, is finished with an error.
 */
#include "shell/page_scheme.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/gobject_ptr.h"
#include "shell/navigation_policy.h"

namespace zelvra {
namespace {

struct PageServer {
  PageSource source;
  std::function<bool(WebKitWebView*)> may_serve;
};

// Every refusal is reported as a G_IO_ERROR_NOT_FOUND error carrying `text`.
void fail(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void free_string(gpointer data) { std::unique_ptr<std::string> owned(static_cast<std::string*>(data)); }

// The body moves to a heap string, and the GBytes points into it without copying. free_string
// deletes the string once the last reference to the bytes is gone. The stream holds its own
// reference, so dropping ours right away is fine.
void answer(WebKitURISchemeRequest* request, PageFile file) {
  auto body = std::make_unique<std::string>(std::move(file.bytes));
  const gsize size = body->size();
  const char* data = body->data();
  GBytes* bytes = g_bytes_new_with_free_func(data, size, free_string, body.release());
  GObjectPtr<GInputStream> stream = adopt_object(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response =
      adopt_object(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), file.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* server = static_cast<const PageServer*>(data);
  try {
    if (!is_app_page(webkit_uri_scheme_request_get_uri(request))) {
      fail(request, "unknown host");
      return;
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // An empty may_serve refuses every view.
    if (!server->may_serve || !server->may_serve(view)) {
      fail(request, "pages are served to the main window only");
      return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path is treated as the root "/", and an empty source answers "page not found".
    std::optional<PageFile> file = server->source ? server->source(path ? path : "/") : std::nullopt;
    if (!file) {
      fail(request, "page not found");
      return;
    }
    answer(request, std::move(*file));
  } catch (...) {
    // An exception from the source or while building the answer is reported as a failed request.
    fail(request, "page could not be served");
  }
}

void free_server(gpointer data) { std::unique_ptr<PageServer> owned(static_cast<PageServer*>(data)); }

}  // namespace

void serve_app_pages(WebKitWebContext* context, PageSource source, std::function<bool(WebKitWebView*)> may_serve) {
  const std::string scheme(kAppScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // The scheme is registered with the security manager before requests can arrive.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  auto server = std::make_unique<PageServer>(PageServer{std::move(source), std::move(may_serve)});
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, server.release(), free_server);
}

}  // namespace zelvra
