/*
 * Works out the program's data and configuration folders from the XDG variables, falling back to
 * HOME, and creates folders and files that only the current user may use. Environment reads go
 * through an EnvLookup, so process_env serves the real environment and callers can supply their
 * own. ensure_private_dir creates a folder, then checks it through open_once and link_refusal for
 * type, owner and mode, and sets the mode to exactly 0700 when needed.
 */
#include "platform/folders.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvra {

namespace {

constexpr const char* kUnresolved = "No se pudo resolver app_data_dir";

// Empty or relative values count as unset, so a relative XDG_DATA_HOME falls back to HOME.
std::optional<std::filesystem::path> absolute_var(const EnvLookup& env, std::string_view name) {
  auto v = env(name);
  if (!v || v->empty()) return std::nullopt;
  std::filesystem::path p(*v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

Result<std::filesystem::path> xdg_dir(const EnvLookup& env, std::string_view var, const char* home_relative) {
  // With XDG_DATA_HOME unset and HOME "/home/u", the data folder is "/home/u/.local/share/" joined
  // with kAppIdentifier. This fails only when neither variable gives an absolute path.
  if (auto base = absolute_var(env, var)) return *base / kAppIdentifier;
  if (auto home = absolute_var(env, "HOME")) return *home / home_relative / kAppIdentifier;
  return Error{kUnresolved};
}

std::string errno_text(int err) { return std::strerror(err); }

// Changes the mode of what `fd` refers to. A descriptor opened with O_PATH takes no fchmod; the
// process's own link to it in /proc leads to that very item, not to whatever is at its path now.
bool chmod_opened(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return true;
  // Any fchmod error other than EBADF is a plain failure.
  if (errno != EBADF) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::chmod(self.c_str(), mode) == 0;
}

}  // namespace

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

Result<std::filesystem::path> resolve_data_dir(const EnvLookup& env) {
  return xdg_dir(env, "XDG_DATA_HOME", ".local/share");
}

Result<std::filesystem::path> resolve_config_dir(const EnvLookup& env) {
  return xdg_dir(env, "XDG_CONFIG_HOME", ".config");
}

Result<Folders> resolve_folders(const EnvLookup& env) {
  auto data = resolve_data_dir(env);
  if (!data) return Error{data.error()};
  auto config = resolve_config_dir(env);
  if (!config) return Error{config.error()};
  Folders f;
  // Computed before data is moved from: the legacy folder is a sibling of the data folder, named
  // by kLegacyAppIdentifier.
  f.legacy_data = data->parent_path() / kLegacyAppIdentifier;
  f.data = std::move(*data);
  f.config = std::move(*config);
  return f;
}

std::filesystem::path temp_dir() {
  std::error_code ec;
  auto p = std::filesystem::temp_directory_path(ec);
  // Falls back to /tmp when the standard library reports an error.
  return ec ? std::filesystem::path("/tmp") : p;
}

Status ensure_private_dir(const std::filesystem::path& dir, Links links) {
  // EEXIST is no error, since an existing folder goes through the same checks. The umask may
  // narrow the 0700 given here; the mode check below corrects that.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Error{"No se pudo crear " + dir.string() + ": " + errno_text(errno)};
  }
  // O_PATH: a folder of ours that lost even our own read right is still looked at and mended.
  const OpenedPath opened = open_once(dir, O_PATH | O_DIRECTORY, links);
  if (links == Links::FollowOurs) {
    if (auto refused = link_refusal(opened)) return Error{std::move(*refused)};
  }
  if (!opened.fd) {
    // ELOOP: a link not followed here; under FollowOurs it is a loop of links, read as any failure
    const bool not_a_folder = opened.error == ENOTDIR || (opened.error == ELOOP && links == Links::Refuse);
    if (not_a_folder) return Error{"No es una carpeta: " + opened.shown};
    if (opened.seen && opened.st.st_uid != ::geteuid()) {
      return Error{"La carpeta pertenece a otro usuario: " + opened.shown};
    }
    return Error{"No se pudo leer " + opened.shown + ": " + errno_text(opened.error)};
  }
  if (!S_ISDIR(opened.st.st_mode)) return Error{"No es una carpeta: " + opened.shown};
  if (opened.st.st_uid != ::geteuid()) return Error{"La carpeta pertenece a otro usuario: " + opened.shown};
  // Masking with 07777 also catches setuid, setgid and sticky bits, so both 01700 and 0755 are
  // reset to exactly 0700.
  if ((opened.st.st_mode & 07777) != 0700 && !chmod_opened(opened.fd.get(), 0700)) {
    return Error{"No se pudo proteger " + opened.shown + ": " + errno_text(errno)};
  }
  return {};
}

Status write_private_file(const std::filesystem::path& file, std::string_view content, unsigned mode) {
  const std::string failed = "No se pudo escribir " + file.string() + ": ";
  // O_NOFOLLOW makes the open fail when the file is a symbolic link. O_TRUNC empties an existing
  // file before writing.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd) return Error{failed + errno_text(errno)};
  if (!write_all(fd.get(), content.data(), content.size())) return Error{failed + errno_text(errno)};
  // The mode passed to open applies only to a new file and is narrowed by the umask. fchmod sets
  // it exactly either way.
  if (::fchmod(fd.get(), mode) != 0) return Error{failed + errno_text(errno)};
  // Errors that surface only on close are reported too.
  if (fd.close() != 0) return Error{failed + errno_text(errno)};
  return {};
}

}  // namespace zelvra
