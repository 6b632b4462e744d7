// The ad-blocking script that the reader window runs at the start of every page when ad blocking
// is on. Inside the page only: it stands down on whitelisted sites; elsewhere it keeps script and
// frame elements from being pointed at known ad networks, hides the usual ad containers with a
// style element (id "zelvra-adblock-css") and removes ad frames and ad scripts as the page changes.
// It intercepts no traffic, defines no global name and reports nothing back.
#pragma once

#include <string>
#include <vector>

namespace zelvra {

// The script with `hosts` (the output of whitelist_hosts) as its whitelist, written as a JSON array
// by our JSON writer. The text begins with a line feed.
std::string adblock_script(const std::vector<std::string>& hosts);

}  // namespace zelvra
