// Saving downloads without a dialog. A DownloadSaver watches every download of a web context: the
// ones its check lets through are written into one folder under the name the page suggested, made
// safe and never on top of an existing file (shell/download_names.h); every other download is
// cancelled before it writes anything.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace zelvra {

// The user's download folder (XDG_DOWNLOAD_DIR), or the home folder when none is set.
std::filesystem::path default_download_folder();

class DownloadSaver {
 public:
  // Whether a download of `uri` started by `view` (null when no page started it) may go on.
  using Check = std::function<bool(WebKitWebView* view, const std::string& uri)>;

  DownloadSaver(WebKitWebContext* context, std::filesystem::path folder, Check allowed);
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  bool allows(WebKitWebView* view, const std::string& uri) const;

 private:
  WebKitWebContext* context_;
  std::filesystem::path folder_;
  Check allowed_;
};

}  // namespace zelvra
