/*
 * Joins WebKit's script message handler to the router. The constructor registers the "zelvra"
 * handler with reply on its own content manager and injects the page script into top frames of
 * app-origin pages. Each posted value is turned into JSON text and passed to receive, which
 * refuses pages that are not app pages and routes the rest. An answer is wrapped in an envelope
 * and posted to the main thread. There it is returned only if the page life taken when the message
 * arrived still exists. PendingReply keeps WebKit's reply and its script context alive until then.
 */
#include "shell/bridge_channel.h"

#include <webkit2/webkit2.h>

#include "shell/bridge_script.h"
#include "shell/main_thread.h"
#include "shell/navigation_policy.h"

namespace zelvra {
namespace {

// WebKit's reply handle and the script context its answer is made in. Released on the main thread
// whichever thread drops the last reference.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(ref_object(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // context_ is released into a raw pointer so that the member does not unref it on this thread;
  // the lambda owns both references from here on.
  ~PendingReply() {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_.release();
    auto release = [reply, context] {
      webkit_script_message_reply_unref(reply);
      if (context) g_object_unref(context);
    };
    if (on_main_thread()) {
      release();
    } else {
      post_to_main(release);
    }
  }

  // Main thread only.
  void answer(const std::string& envelope) const {
    // The envelope is returned as a JS string made in the message's own context; the page script
    // parses it.
    GObjectPtr<JSCValue> value = adopt_object(jsc_value_new_string(context_.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* channel = static_cast<const BridgeChannel*>(data);
  try {
    // Shared because the Reply callback may be copied and run on any thread; whichever copy drops
    // last triggers the main-thread release.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    // The page life is captured now as a weak pointer, so an answer for a page whose process ended
    // meanwhile finds it expired and is dropped.
    Reply answer([pending, page = channel->page_life()](bool ok, std::string payload) {
      std::string envelope = bridge_envelope(ok, payload);
      post_to_main([pending, page, envelope = std::move(envelope)] {
        if (!page.expired()) pending->answer(envelope);
      });
    });
    // A null JSON result is passed on as empty text, which the router rejects as an invalid
    // message.
    GCharPtr json(jsc_value_to_json(value, 0));
    channel->receive(json ? json.get() : "", std::move(answer));
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, "The shell could not take the command");
  }
  // TRUE tells WebKit the reply will be answered by this handler, here or later.
  return TRUE;
}

}  // namespace

BridgeChannel::BridgeChannel(std::unique_ptr<BridgeRouter> router, const std::string& page_script,
                             std::function<bool()> page_is_app,
                             std::function<std::weak_ptr<const PageLife>()> page_life)
    : router_(std::move(router)),
      page_is_app_(std::move(page_is_app)),
      page_life_(std::move(page_life)),
      content_manager_(adopt_object(webkit_user_content_manager_new())) {
  WebKitUserContentManager* manager = content_manager_.get();
  // The name must match `handlers.zelvra` in the page script; nullptr registers it in the default
  // script world.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);

  // The allow list limits injection to addresses under the app origin, so pages from other origins
  // in this view get no interface.
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager keeps its own reference to the script.
  webkit_user_script_unref(script);
}

// Disconnects so WebKit never calls on_message with a pointer to a destroyed channel.
BridgeChannel::~BridgeChannel() { g_signal_handlers_disconnect_by_data(content_manager_.get(), this); }

void BridgeChannel::receive(const std::string& message_json, Reply reply) const {
  // An unset predicate counts as "not an app page".
  if (!page_is_app_ || !page_is_app_()) {
    reply.reject("Commands are only accepted from the app's own pages");
    return;
  }
  router_->route(message_json, std::move(reply));
}

}  // namespace zelvra
