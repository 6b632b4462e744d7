// The native end of the bridge in the main window: a content manager that carries the page-side
// interface (and the link opener's page script) for the app's own pages only, and the "zelvra"
// script message handler whose reply carries each answer back.
//
// A message is routed only while the main window shows an app page. Answers may come from any
// thread; they are handed to the main thread, which alone answers WebKit. An answer whose page has
// lost its page process meanwhile is dropped: the page loaded again in its place never sees it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge_router.h"
#include "shell/gobject_ptr.h"
#include "shell/windows.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace zelvra {

class BridgeChannel {
 public:
  // `page_script` is installed at document start in the top frame of app pages.
  // `page_is_app` tells whether the main window shows an app page right now; `page_life` gives the
  // life of that page (Windows::page_life).
  BridgeChannel(std::unique_ptr<BridgeRouter> router, const std::string& page_script,
                std::function<bool()> page_is_app, std::function<std::weak_ptr<const PageLife>()> page_life);
  ~BridgeChannel();
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  WebKitUserContentManager* content_manager() const { return content_manager_.get(); }

  // Handles one posted message (the signal handler's body).
  void receive(const std::string& message_json, Reply reply) const;
  // The life of the page that posts messages now.
  std::weak_ptr<const PageLife> page_life() const { return page_life_ ? page_life_() : std::weak_ptr<const PageLife>(); }

 private:
  std::unique_ptr<BridgeRouter> router_;
  std::function<bool()> page_is_app_;
  std::function<std::weak_ptr<const PageLife>()> page_life_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
};

}  // namespace zelvra
