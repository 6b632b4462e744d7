/*
 * Opens a path once and records what stood there, so callers check and change the opened item
 * itself. open_once first looks with lstat to decide whether a link may be followed, then opens
 * and fills OpenedPath from fstat; link_refusal turns a recorded link into the caller's message.
 */
#include "platform/opened_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zelvra {

namespace {

// Where the link at `path` leads, as it is written in the link.
std::string link_target(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  // An unreadable link is shown as "?" instead of failing, since the text only goes into messages.
  return ec ? std::string("?") : target.string();
}

}  // namespace

OpenedPath open_once(const std::filesystem::path& path, int flags, Links links) {
  OpenedPath opened;
  opened.shown = path.string();
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

  struct stat at {};
  if (::lstat(path.c_str(), &at) == 0 && S_ISLNK(at.st_mode)) {
    opened.link = true;
    opened.link_owner = at.st_uid;
    if (links == Links::FollowOurs) opened.shown += " -> " + link_target(path);
    // A refused link is never opened; its own lstat data is kept in st with ELOOP as the reason.
    if (links == Links::Refuse || at.st_uid != ::geteuid()) {
      opened.error = ELOOP;
      opened.st = at;
      opened.seen = true;
      return opened;
    }
    flags &= ~O_CREAT;
  } else {
    flags |= O_NOFOLLOW;
  }

  opened.fd.reset(::open(path.c_str(), flags, 0600));
  if (!opened.fd) {
    opened.error = errno;
    if (opened.error == EACCES || opened.error == EPERM) {
      // The item is looked at again only for a permission refusal, following the link when one was
      // allowed, so the caller can say whose it is.
      opened.seen = (opened.link ? ::stat(path.c_str(), &opened.st) : ::lstat(path.c_str(), &opened.st)) == 0;
    }
    return opened;
  }
  if (::fstat(opened.fd.get(), &opened.st) != 0) {
    opened.error = errno;
    opened.fd.reset();
    return opened;
  }
  opened.seen = true;
  return opened;
}

std::optional<std::string> link_refusal(const OpenedPath& opened) {
  if (!opened.link || opened.fd) return std::nullopt;
  if (opened.link_owner != ::geteuid()) return "El enlace pertenece a otro usuario: " + opened.shown;
  if (opened.error == ENOENT) return "El enlace apunta a algo que no existe: " + opened.shown;
  return std::nullopt;
}

}  // namespace zelvra
