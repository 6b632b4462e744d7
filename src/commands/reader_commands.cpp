/*
 * Runs the two page commands that open the reader window, and records the reading behind the
 * first. open_reader_command checks its arguments and, when an outlet slug is given, records the
 * reading through record_reading. It then loads the settings and passes a ReaderWindowRequest to
 * the window through open_in_reader. open_outlet_login_command sends only the address and a login
 * title. Both answer the JSON text null on success, or the window's error text.
 */
#include "commands/reader_commands.h"

#include "core/clock.h"
#include "storage/ajustes.h"
#include "storage/db.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

constexpr size_t kTitleChars = 64;

// With no reader in the context nothing opens, and the command fails with this text instead of
// dereferencing null.
Status open_in_reader(const CommandContext& ctx, ReaderWindowRequest request) {
  if (ctx.reader == nullptr) return Error{"La ventana lectora no está disponible"};
  return ctx.reader->open(request);
}

constexpr const char* kUnknownBias = "centro";

// The outlet's bias, or "centro" when it has no row or the row cannot be read.
std::string bias_of(Connection& conn, std::string_view slug) {
  auto query = conn.prepare("SELECT sesgo FROM medios WHERE slug = ?1");
  if (!query || !query->bind_text(1, slug)) return kUnknownBias;
  auto row = query->step();
  if (!row || !*row) return kUnknownBias;
  auto text = query->text(0);
  return text ? std::move(*text) : std::string(kUnknownBias);
}

// Turns the window's Status into the command answer: the literal JSON text null on success, the
// error text otherwise.
Result<std::string> null_or_error(const Status& s) {
  if (!s) return Error{s.error()};
  return std::string("null");
}

}  // namespace

bool record_reading(const std::filesystem::path& db, std::string_view medio_slug, std::string_view url, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return false;

  const std::string sesgo = bias_of(*conn, medio_slug);

  auto insert = conn->prepare(
      "INSERT INTO lecturas (medio_slug, sesgo, articulo_url, leido_ts) VALUES (?1, ?2, ?3, ?4)");
  if (!insert) return false;
  if (!insert->bind_text(1, medio_slug) || !insert->bind_text(2, sesgo) || !insert->bind_text(3, url) ||
      !insert->bind_int(4, now) || !insert->run()) {
    return false;
  }

  // The articulos update runs only once the lecturas row is stored, and its own failure is
  // ignored, so the answer reflects only the insert.
  if (auto update = conn->prepare("UPDATE articulos SET leido = 1 WHERE url = ?1"); update) {
    if (update->bind_text(1, url)) (void)update->run();
  }
  return true;
}

std::string reader_title(std::string_view titulo, bool translated, bool adblock_enabled) {
  // Translation takes precedence over the shield mark: translated with ad blocking on still gives
  // "Lector Zelvra (Traducido ES) · " followed by the title prefix.
  std::string title = translated        ? "Lector Zelvra (Traducido ES)"
                      : adblock_enabled ? "Lector Zelvra · 🛡️"
                                        : "Lector Zelvra";
  title += " · ";
  title += utf8_prefix(titulo, kTitleChars);
  return title;
}

std::string login_title(std::string_view nombre) {
  return "Iniciar sesión en " + std::string(nombre) + " (sesión guardada localmente)";
}

Result<std::string> open_reader_command(const CommandContext& ctx) {
  auto url = ctx.args.text("url");
  if (!url) return Error{url.error()};
  auto titulo = ctx.args.text("titulo");
  if (!titulo) return Error{titulo.error()};
  auto slug = ctx.args.optional_text("medioSlug");
  if (!slug) return Error{slug.error()};
  auto translated = ctx.args.flag("translated");
  if (!translated) return Error{translated.error()};

  // The answer of record_reading is ignored, so a failed record never keeps the article from
  // opening.
  if (*slug) record_reading(ctx.state.db_path, **slug, *url, unix_now());

  auto loaded = load_ajustes(ctx.state.db_path);
  // Settings that fail to load fall back to the defaults instead of failing the command.
  const Ajustes ajustes = loaded ? std::move(*loaded) : default_ajustes();

  ReaderWindowRequest request;
  request.url = *url;
  request.title = reader_title(*titulo, *translated, ajustes.adblock_enabled);
  request.adblock = ajustes.adblock_enabled;
  request.whitelist = ajustes.adblock_whitelist;
  request.auto_translate = *translated;
  request.translation_bar = true;
  return null_or_error(open_in_reader(ctx, std::move(request)));
}

Result<std::string> open_outlet_login_command(const CommandContext& ctx) {
  auto url = ctx.args.text("url");
  if (!url) return Error{url.error()};
  auto nombre = ctx.args.text("nombre");
  if (!nombre) return Error{nombre.error()};

  // Only url and title are set; every other request field keeps its default.
  ReaderWindowRequest request;
  request.url = *url;
  request.title = login_title(*nombre);
  return null_or_error(open_in_reader(ctx, std::move(request)));
}

}  // namespace zelvra
