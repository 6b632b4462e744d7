// The bare host names of the ad-blocking whitelist, as the ad-blocking script compares them with
// the page's host.
#pragma once

#include <string>
#include <vector>

namespace zelvra {

// For each entry in order: trimmed and lower-cased; an address with a host gives that host, a bare
// text loses its leading "https://", "http://" and "www." (each as often as repeated) and what
// follows its first "/". Every leading "www." goes in both cases. Entries that end empty are
// skipped; duplicates stay.
//   "  WWW.Diario.CL/opinion " -> "diario.cl";  "https://www.www.radio.cl/x" -> "radio.cl"
std::vector<std::string> whitelist_hosts(const std::vector<std::string>& entries);

}  // namespace zelvra
