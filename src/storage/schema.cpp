/*
 * Holds the database layout as one SQL batch plus a list of ALTER statements, and apply_schema
 * runs them on a given connection in that order. The CREATE statements already include every
 * migrated column. On a fresh database each ALTER therefore fails and is skipped, while tables
 * from an earlier version gain the missing columns through the ALTERs.
 */
#include "storage/schema.h"

namespace zelvra {

// articulos.medio_slug and historia_id carry no foreign key, so nothing here removes an outlet's
// or a story's articles when it goes. url is UNIQUE, so a second article with the same URL
// conflicts on insert.
const char* const kSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS medios (
  slug TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  siglas TEXT NOT NULL,
  pais TEXT NOT NULL,
  region TEXT NOT NULL,
  subregion TEXT NOT NULL DEFAULT 'nacional',
  idioma TEXT NOT NULL,
  formato TEXT NOT NULL,
  sesgo TEXT NOT NULL,
  factualidad TEXT NOT NULL,
  propiedad TEXT NOT NULL,
  propietario TEXT NOT NULL,
  sitio_web TEXT NOT NULL,
  rss_urls_json TEXT NOT NULL,
  youtube_channel_id TEXT,
  redes_json TEXT NOT NULL,
  tiene_paywall INTEGER NOT NULL DEFAULT 0,
  suscrito INTEGER NOT NULL DEFAULT 0,
  favorito INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  descripcion TEXT NOT NULL,
  fuente_rating TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS articulos (
  id TEXT PRIMARY KEY,
  medio_slug TEXT NOT NULL,
  titulo TEXT NOT NULL,
  bajada TEXT NOT NULL,
  titulo_es TEXT,
  bajada_es TEXT,
  url TEXT NOT NULL UNIQUE,
  imagen_url TEXT,
  publicado_ts INTEGER NOT NULL,
  capturado_ts INTEGER NOT NULL,
  formato TEXT NOT NULL DEFAULT 'articulo',
  historia_id TEXT,
  es_cable_agencia INTEGER NOT NULL DEFAULT 0,
  leido INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_articulos_pub ON articulos(publicado_ts DESC);
CREATE INDEX IF NOT EXISTS idx_articulos_historia ON articulos(historia_id);
CREATE INDEX IF NOT EXISTS idx_articulos_medio ON articulos(medio_slug);
CREATE TABLE IF NOT EXISTS historias (
  id TEXT PRIMARY KEY,
  titulo TEXT NOT NULL,
  titulo_es TEXT,
  entradilla TEXT NOT NULL,
  entradilla_es TEXT,
  idioma TEXT NOT NULL DEFAULT 'es',
  resumen TEXT NOT NULL,
  resumen_ia TEXT,
  analisis_ia_json TEXT,
  categoria TEXT NOT NULL,
  region TEXT NOT NULL,
  subregion TEXT NOT NULL DEFAULT 'nacional',
  actualizado_ts INTEGER NOT NULL,
  publicado_ts INTEGER NOT NULL,
  articulos_count INTEGER NOT NULL DEFAULT 0,
  medios_count INTEGER NOT NULL DEFAULT 0,
  cables_agencia_count INTEGER NOT NULL DEFAULT 0,
  blindspot TEXT,
  imagen_url TEXT,
  imagen_tema TEXT NOT NULL DEFAULT 'politica',
  timeline_json TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_historias_act ON historias(actualizado_ts DESC);
CREATE TABLE IF NOT EXISTS feed_cache (
  url TEXT PRIMARY KEY,
  etag TEXT,
  last_modified TEXT,
  last_fetch_ts INTEGER NOT NULL DEFAULT 0,
  last_status INTEGER NOT NULL DEFAULT 0,
  last_error TEXT
);
CREATE TABLE IF NOT EXISTS ajustes (
  clave TEXT PRIMARY KEY,
  valor TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS lecturas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  medio_slug TEXT NOT NULL,
  sesgo TEXT NOT NULL,
  articulo_url TEXT NOT NULL,
  leido_ts INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_lecturas_ts ON lecturas(leido_ts DESC);
)sql";

// SQLite accepts ADD COLUMN with NOT NULL only when a non-null default is given, which is why
// these defaults match the CREATE text. Adding an entry means raising the size here and in the
// header declaration.
const std::array<const char*, 8> kColumnMigrations = {
    "ALTER TABLE medios ADD COLUMN subregion TEXT NOT NULL DEFAULT 'nacional'",
    "ALTER TABLE medios ADD COLUMN favorito INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE articulos ADD COLUMN titulo_es TEXT",
    "ALTER TABLE articulos ADD COLUMN bajada_es TEXT",
    "ALTER TABLE historias ADD COLUMN titulo_es TEXT",
    "ALTER TABLE historias ADD COLUMN entradilla_es TEXT",
    "ALTER TABLE historias ADD COLUMN idioma TEXT NOT NULL DEFAULT 'es'",
    "ALTER TABLE historias ADD COLUMN subregion TEXT NOT NULL DEFAULT 'nacional'",
};

// A failure of the batch is returned before any migration runs. The migrations' results are never
// reported, so success here only means that the batch ran.
Status apply_schema(Connection& conn) {
  Status s = conn.exec(kSchemaSql);
  if (!s) return s;
  // Every result is discarded, whatever the reason, so the whole list can run on each start.
  for (const char* migration : kColumnMigrations) {
    (void)conn.exec(migration);  // fails when the column is already there
  }
  return {};
}

}  // namespace zelvra
