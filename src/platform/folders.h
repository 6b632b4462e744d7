// Where the program keeps its files, and safe handling of the working folders it makes.
//
// Data folder: $XDG_DATA_HOME/com.zelvra.noticias, or $HOME/.local/share/com.zelvra.noticias when
// XDG_DATA_HOME is unset, empty or relative. The older program's folder com.mirvale.noticias sits
// beside it. Config folder (the per-user master key): $XDG_CONFIG_HOME/com.zelvra.noticias, or
// $HOME/.config/com.zelvra.noticias. Without a usable home the folders cannot be resolved.
//
// The environment is read through an EnvLookup so tests can pass their own values.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/opened_path.h"

namespace zelvra {

inline constexpr std::string_view kAppIdentifier = "com.zelvra.noticias";
inline constexpr std::string_view kLegacyAppIdentifier = "com.mirvale.noticias";

// Gives the value of an environment variable, or nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
EnvLookup process_env();

struct Folders {
  std::filesystem::path data;         // the application data folder
  std::filesystem::path legacy_data;  // the older program's data folder, its sibling
  std::filesystem::path config;       // the configuration folder
};

// Fails with "No se pudo resolver app_data_dir" when there is no usable home for either folder.
Result<Folders> resolve_folders(const EnvLookup& env);
Result<std::filesystem::path> resolve_data_dir(const EnvLookup& env);
Result<std::filesystem::path> resolve_config_dir(const EnvLookup& env);

// The system temporary folder (honours TMPDIR).
std::filesystem::path temp_dir();

// Makes `dir` (its parent must exist) a folder that only we can use: created with mode 0700, or,
// when it exists, accepted only if it is a folder owned by us, and then set to 0700. The check and
// the change are made on one descriptor of the folder, so a folder put in its place meanwhile is
// never changed. Under Links::Refuse (working folders under the shared temporary folder) a link is
// refused like anything else that is not a folder; under Links::FollowOurs (the user's data and
// configuration folders) a link of ours that leads to a folder of ours is followed, and that folder
// is made 0700. Anything else is an error, so nobody can prepare a folder or link for us to write
// into:
//   "No se pudo crear <dir>: <reason>"
//   "No es una carpeta: <shown>"                   (a file, fifo, device, or a link under Refuse)
//   "La carpeta pertenece a otro usuario: <shown>"
//   "El enlace pertenece a otro usuario: <shown>"  (see link_refusal)
//   "El enlace apunta a algo que no existe: <shown>"
//   "No se pudo leer|proteger <shown>: <reason>"
// where <shown> is the folder, or "<dir> -> <where the link leads>" for a link under FollowOurs.
Status ensure_private_dir(const std::filesystem::path& dir, Links links = Links::Refuse);

// Writes `content` to `file` (created or truncated) with the given mode, refusing to follow a link
// at that path.
Status write_private_file(const std::filesystem::path& file, std::string_view content, unsigned mode = 0600);

}  // namespace zelvra
