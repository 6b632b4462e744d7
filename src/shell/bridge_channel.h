// The native end of the bridge in the main window: a content manager that carries the page-side
// interface (and the link opener's page script) for the app's own pages only, and the "zelvra"
// script message handler whose reply carries each answer back.
//
// A message is routed only while the main window shows an app page. Answers may come from any
// thread; they are handed to the main thread, which alone answers WebKit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge_router.h"
#include "shell/gobject_ptr.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace zelvra {

class BridgeChannel {
 public:
  // `page_script` is installed at document start in the top frame of app pages.
  // `page_is_app` tells whether the main window shows an app page right now.
  BridgeChannel(std::unique_ptr<BridgeRouter> router, const std::string& page_script,
                std::function<bool()> page_is_app);
  ~BridgeChannel();
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  WebKitUserContentManager* content_manager() const { return content_manager_.get(); }

  // Handles one posted message (the signal handler's body).
  void receive(const std::string& message_json, Reply reply) const;

 private:
  std::unique_ptr<BridgeRouter> router_;
  std::function<bool()> page_is_app_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
};

}  // namespace zelvra
