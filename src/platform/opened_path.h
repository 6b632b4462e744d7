// A path opened once for a check: what is checked and changed afterwards (kind, owner, mode) is the
// very item the descriptor refers to, even if something else is put at the path meanwhile.
//
// The user's own data and configuration may be a link of the user's own to a folder or file
// elsewhere (moved to another disk and linked back); such a link is followed. Working folders under
// the shared temporary folder never follow a link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace zelvra {

enum class Links {
  Refuse,      // a link at the path is never followed
  FollowOurs,  // a link of ours is followed to what it leads to
};

struct OpenedPath {
  UniqueFd fd;           // empty when nothing was opened
  int error = 0;         // then the reason, as an errno value (ELOOP: a link that is not followed)
  struct stat st {};     // what the descriptor refers to; without one, what was seen there, if anything
  bool seen = false;     // st holds something: always with a descriptor, else when it could be looked at
  bool link = false;     // a link stood at the path
  uid_t link_owner = 0;  // its owner
  std::string shown;     // the path, or "<path> -> <where the link leads>" for a link under FollowOurs
};

// Opens `path` with `flags` and O_NONBLOCK | O_NOCTTY | O_CLOEXEC, so that a fifo or a device in its
// place never holds the caller, and reads what it opened with fstat. A link at the path is followed
// only under Links::FollowOurs and only when the link is ours, and then without O_CREAT (a link that
// leads nowhere is never a way to create a file elsewhere); any other link is not opened (ELOOP).
// Anything else is opened without following a link, so a link put there after the look is refused
// by the system. When nothing is opened, `st` tells what was there where it can be seen: the link
// that was not followed, or what the open was not allowed to open (someone else's, for a message that
// says so).
OpenedPath open_once(const std::filesystem::path& path, int flags, Links links);

// Under Links::FollowOurs, the refusal of a link that was not followed or led nowhere:
//   "El enlace pertenece a otro usuario: <path> -> <where it leads>"
//   "El enlace apunta a algo que no existe: <path> -> <where it leads>"
// Nothing for anything else: what the link led to is for the caller to check.
std::optional<std::string> link_refusal(const OpenedPath& opened);

}  // namespace zelvra
