/*
 * Connects a DownloadSaver to its web context's "download-started" signal and saves each download
 * its check accepts into the saver's folder, without a dialog. A started download is cancelled
 * when it has no address or the check refuses it. Otherwise it gets a "decide-destination" handler
 * that owns its own copy of the folder. That handler cleans up the suggested name, picks a free
 * path, turns off overwriting and sets the destination. Any exception on either step cancels the
 * download.
 */
#include "shell/downloads.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <system_error>

#include "shell/download_names.h"

namespace zelvra {
namespace {

// Destroy notify for the "decide-destination" handler: takes back the path released in
// on_download_started and deletes it when GLib drops the handler.
void free_folder(gpointer data, GClosure*) {
  std::unique_ptr<std::filesystem::path> owned(static_cast<std::filesystem::path*>(data));
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto& folder = *static_cast<const std::filesystem::path*>(data);
  try {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // symlink_status does not follow links, so a dangling symlink counts as taken; any status
    // other than not_found, including an error, also counts as taken.
    const auto target = free_download_path(folder, safe_download_name(suggested ? suggested : ""),
                                           [](const std::filesystem::path& p) {
                                             std::error_code missing;
                                             return std::filesystem::symlink_status(p, missing).type() !=
                                                    std::filesystem::file_type::not_found;
                                           });
    // With overwriting off, WebKit will not replace a file that appears at the target after the
    // check above.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, target.c_str());
  } catch (...) {
    webkit_download_cancel(download);
  }
  // TRUE tells WebKit the destination was handled here, even after a cancel, so its own choice of
  // destination does not run.
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  const auto* saver = static_cast<const DownloadSaver*>(data);
  try {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !saver->allows(webkit_download_get_web_view(download), uri)) {
      webkit_download_cancel(download);
      return;
    }
    // The download may outlive the saver: it keeps its own copy of the folder.
    auto folder = std::make_unique<std::filesystem::path>(saver->folder());
    // The destroy notify ties the copied path's lifetime to this handler rather than to the saver.
    g_signal_connect_data(download, "decide-destination", G_CALLBACK(on_decide_destination), folder.release(),
                          free_folder, GConnectFlags(0));
  } catch (...) {
    webkit_download_cancel(download);
  }
}

}  // namespace

std::filesystem::path default_download_folder() {
  // An empty string from GLib counts as no folder set.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  return g_get_home_dir();
}

DownloadSaver::DownloadSaver(WebKitWebContext* context, std::filesystem::path folder, Check allowed)
    : context_(context), folder_(std::move(folder)), allowed_(std::move(allowed)) {
  // The saver itself is the handler data, which is why the destructor disconnects by `this` before
  // the saver goes away.
  g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
}

DownloadSaver::~DownloadSaver() { g_signal_handlers_disconnect_by_data(context_, this); }

bool DownloadSaver::allows(WebKitWebView* view, const std::string& uri) const {
  // An empty check refuses every download.
  return allowed_ && allowed_(view, uri);
}

}  // namespace zelvra
