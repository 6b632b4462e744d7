/*
 * Builds a settings record by laying stored key/text rows over the defaults, reads those rows from
 * the database, and converts the record to and from JSON. load_ajustes collects the readable rows
 * of the table into a map, then overlay_ajustes applies each known key with the rule for its kind:
 * integers must parse in full, some texts accept empty while others keep the default on empty,
 * flags are true only for "1" or "true", and lists must parse as JSON string arrays. The AI key
 * goes through the KeyProtector when one is given and it succeeds; otherwise the stored text is
 * used. parse_ajustes and write_ajustes_json use the same 15 keys in the same order.
 */
#include "storage/ajustes.h"

#include <charconv>

#include "storage/db.h"
#include "core/records_json.h"

namespace zelvra {

namespace {

// An optional single sign, at least one digit and nothing else, within the signed 64-bit range.
std::optional<int64_t> parse_stored_int(const std::string& text) {
  // A view lets the sign be stripped without copying: "+42" leaves "42", and "-7" leaves "7" with
  // negative set.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // A lone sign such as "-" or an empty text gives nothing, so the field keeps its default.
  if (digits.empty()) return std::nullopt;
  // Only ASCII digits may follow the sign, so " 12", "1.5" and "--5" all give nothing.
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Only a minus is put back because std::from_chars accepts a leading '-' but not '+'; "+42" is
  // parsed as "42".
  const std::string number = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number beyond the int64_t range sets an error code, so "9223372036854775808" gives nothing
  // rather than a wrapped value.
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// Every other text, including "0", "false", "TRUE" and empty, reads as false.
bool stored_flag(const std::string& text) { return text == "1" || text == "true"; }

}  // namespace

Ajustes default_ajustes() { return Ajustes{}; }

Ajustes overlay_ajustes(const std::map<std::string, std::string>& stored, const KeyProtector* keys) {
  Ajustes a = default_ajustes();
  auto find = [&](const char* key) -> const std::string* {
    auto it = stored.find(key);
    return it == stored.end() ? nullptr : &it->second;
  };
  // An unparsable text such as "abc" keeps the default (retention_days stays 5); no limits apply
  // here, so a stored 500 is taken as it is.
  auto integer = [&](const char* key, int64_t& field) {
    if (const auto* v = find(key)) {
      if (auto n = parse_stored_int(*v)) field = *n;
    }
  };
  // Takes the stored text even when it is empty, so an empty ai_provider row replaces "none" with
  // an empty text.
  auto any_text = [&](const char* key, std::string& field) {
    if (const auto* v = find(key)) field = *v;
  };
  // An empty stored text keeps the default, so an empty ai_model row still leaves the default
  // model.
  auto non_empty_text = [&](const char* key, std::string& field) {
    if (const auto* v = find(key); v && !v->empty()) field = *v;
  };
  // A present key always decides the flag: a stored "yes" for adblock_enabled gives false although
  // its default is true.
  auto flag = [&](const char* key, bool& field) {
    if (const auto* v = find(key)) field = stored_flag(*v);
  };

  integer("retention_days", a.retention_days);
  integer("auto_refresh_min", a.auto_refresh_min);
  any_text("ai_provider", a.ai_provider);
  // An empty stored key is skipped. When unprotect gives nothing, or there is no protector, the
  // stored text itself becomes the key.
  if (const auto* v = find("ai_api_key"); v && !v->empty()) {
    std::optional<std::string> plain = keys != nullptr ? keys->unprotect(*v) : std::nullopt;
    a.ai_api_key = plain ? std::move(*plain) : *v;
  }
  non_empty_text("ai_model", a.ai_model);
  non_empty_text("ai_reasoning_effort", a.ai_reasoning_effort);
  // Runs after ai_provider is read so that a stored old id is mapped; records from parse_ajustes
  // do not pass through here.
  if (a.ai_provider == "chatgpt_cli") a.ai_provider = "chatgpt-plus";  // the id of earlier versions
  any_text("ai_base_url", a.ai_base_url);
  non_empty_text("ollama_url", a.ollama_url);
  non_empty_text("lmstudio_url", a.lmstudio_url);
  non_empty_text("cli_command", a.cli_command);
  flag("auto_translate", a.auto_translate);
  flag("adblock_enabled", a.adblock_enabled);
  // An unparsable whitelist keeps the empty default, while a stored "[]" also leaves it empty.
  if (const auto* v = find("adblock_whitelist")) {
    if (auto list = read_string_list_json(*v)) a.adblock_whitelist = std::move(*list);
  }
  // An empty array keeps the default regions too, so a loaded record never has an empty region
  // list.
  if (const auto* v = find("active_regions")) {
    if (auto list = read_string_list_json(*v); list && !list->empty()) a.active_regions = std::move(*list);
  }
  integer("last_sync_ts", a.last_sync_ts);
  return a;
}

Result<Ajustes> load_ajustes(const std::filesystem::path& db, const KeyProtector* keys) {
  std::map<std::string, std::string> stored;
  {
    // The block finalizes the statement and then closes the connection before the overlay runs.
    auto conn = open_db(db);
    if (!conn) return Error{conn.error()};
    auto st = conn->prepare("SELECT clave, valor FROM ajustes");
    if (!st) return Error{st.error()};
    for (;;) {
      auto row = st->step();
      if (!row || !*row) break;  // a failing step ends the reading with what was read
      auto clave = st->text(0);
      auto valor = st->text(1);
      // A row whose key or value is NULL, a number, a blob or invalid UTF-8 is skipped.
      if (clave && valor) stored[std::move(*clave)] = std::move(*valor);
    }
  }
  return overlay_ajustes(stored, keys);
}

Result<Ajustes> load_ajustes(const std::filesystem::path& db) {
  // Without a protector for the user the load still goes on, and stored keys come back as the
  // stored text.
  auto keys = KeyProtector::for_user(process_env());
  return load_ajustes(db, keys ? &*keys : nullptr);
}

Result<Ajustes> parse_ajustes(const Json& v) {
  // Built once; its order matches write_ajustes_json, and the array form of the argument is read
  // in this order.
  static const std::vector<JsonField<Ajustes>> fields = {
      json_field("retention_days", &Ajustes::retention_days),
      json_field("auto_refresh_min", &Ajustes::auto_refresh_min),
      json_field("ai_provider", &Ajustes::ai_provider),
      json_field("ai_api_key", &Ajustes::ai_api_key),
      json_field("ai_model", &Ajustes::ai_model),
      json_field("ai_reasoning_effort", &Ajustes::ai_reasoning_effort),
      json_field("ai_base_url", &Ajustes::ai_base_url),
      json_field("ollama_url", &Ajustes::ollama_url),
      json_field("lmstudio_url", &Ajustes::lmstudio_url),
      json_field("cli_command", &Ajustes::cli_command),
      json_field("auto_translate", &Ajustes::auto_translate),
      json_field("adblock_enabled", &Ajustes::adblock_enabled),
      json_field("adblock_whitelist", &Ajustes::adblock_whitelist),
      json_field("active_regions", &Ajustes::active_regions),
      json_field("last_sync_ts", &Ajustes::last_sync_ts),
  };
  Ajustes a;
  // On failure the reader's error text is returned unchanged and the partly filled record is
  // dropped.
  Status s = read_json_struct(v, "Ajustes", fields, a);
  if (!s) return Error{s.error()};
  return a;
}

void write_ajustes_json(JsonWriter& w, const Ajustes& a) {
  // Same keys in the same order as the parse table; the key is written in plain text.
  w.begin_object()
      .key("retention_days").integer(a.retention_days)
      .key("auto_refresh_min").integer(a.auto_refresh_min)
      .key("ai_provider").string(a.ai_provider)
      .key("ai_api_key").string(a.ai_api_key)
      .key("ai_model").string(a.ai_model)
      .key("ai_reasoning_effort").string(a.ai_reasoning_effort)
      .key("ai_base_url").string(a.ai_base_url)
      .key("ollama_url").string(a.ollama_url)
      .key("lmstudio_url").string(a.lmstudio_url)
      .key("cli_command").string(a.cli_command)
      .key("auto_translate").boolean(a.auto_translate)
      .key("adblock_enabled").boolean(a.adblock_enabled)
      .key("adblock_whitelist").string_list(a.adblock_whitelist)
      .key("active_regions").string_list(a.active_regions)
      .key("last_sync_ts").integer(a.last_sync_ts)
      .end_object();
}

}  // namespace zelvra
