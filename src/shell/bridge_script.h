// The page-side interface of the bridge, injected at document start into the main window's app
// pages only:
//
//   window.__ZELVRA__.invoke(name: string, args: object): Promise<unknown>
//
// It posts {cmd, args, key} to the "zelvra" script message handler. The answer comes back as the
// message's reply: a JSON envelope {"ok":true,"value":"<answer JSON>"} or {"ok":false,"error":"..."}
// (see bridge_envelope), which the script turns into the resolved value or the rejection text.
// Nothing but the shell's own key is ever written into the script's source.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

inline constexpr const char* kBridgeHandlerName = "zelvra";

// Marks a page the shell loaded again after its page process ended, so the page can tell the user
// (the pages read and clear `window.__zelvraRecuperada`). Runs after the page-side interface.
inline constexpr const char* kRecoveredPageScript = "window.__zelvraRecuperada = true;";

// The script for one run. `key` must be the hexadecimal key of make_bridge_key(); anything else
// throws std::invalid_argument.
std::string bridge_page_script(std::string_view key);

// The reply envelope for an answer (`ok`: `payload` is JSON text) or a rejection (`payload` is
// the error text).
std::string bridge_envelope(bool ok, std::string_view payload);

}  // namespace zelvra
