// The user's settings: the Ajustes record, its defaults, its reading from table `ajustes` (one text
// row per key, bad values falling back to their defaults), its reading from a command argument and
// its JSON form.
//
// The AI key is stored protected (platform/key_protection.h); load_ajustes hands back the plain key,
// and a key stored in clear by an earlier version is still read as it stands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/result.h"
#include "platform/key_protection.h"

namespace zelvra {

struct Ajustes {
  int64_t retention_days = 5;
  int64_t auto_refresh_min = 20;
  std::string ai_provider = "none";
  std::string ai_api_key;
  std::string ai_model = "gpt-6-luna";
  std::string ai_reasoning_effort = "low";
  std::string ai_base_url;
  std::string ollama_url = "http://localhost:11434";
  std::string lmstudio_url = "http://localhost:1234";
  std::string cli_command;
  bool auto_translate = false;
  bool adblock_enabled = true;
  std::vector<std::string> adblock_whitelist;
  std::vector<std::string> active_regions = {"chile", "americas", "internacional"};
  int64_t last_sync_ts = 0;

  bool operator==(const Ajustes&) const = default;
};

Ajustes default_ajustes();

// The defaults overlaid with the stored texts by key (keys that are not settings are ignored).
// `keys` decrypts the stored AI key; without it (or when it cannot) the stored text is taken as is.
Ajustes overlay_ajustes(const std::map<std::string, std::string>& stored, const KeyProtector* keys);

// Reads table `ajustes`. Fails only when the database cannot be opened ("SQLite open error: ...")
// or the query cannot be prepared; unreadable rows are skipped.
Result<Ajustes> load_ajustes(const std::filesystem::path& db, const KeyProtector* keys);
// The same with the current user's key protection.
Result<Ajustes> load_ajustes(const std::filesystem::path& db);

// A command argument: an object with all 15 keys (unknown keys skipped) or an array of the 15
// values in order. Values are taken as given: no defaults, no limits. Fails with the reader's detail.
Result<Ajustes> parse_ajustes(const Json& v);

// The JSON object of the 15 settings in order, the AI key in plain text (for the settings page only).
void write_ajustes_json(JsonWriter& w, const Ajustes& a);

}  // namespace zelvra
