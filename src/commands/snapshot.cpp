#include "commands/snapshot.h"

#include "fetcher/sync_flight.h"
#include "storage/ajustes.h"
#include "storage/db.h"
#include "core/records_json.h"
#include "storage/storage_read.h"

namespace zelvra {

namespace {

uint64_t* bucket_for(Dieta& d, const std::string& sesgo) {
  if (sesgo == "izquierda") return &d.izquierda;
  if (sesgo == "centro-izquierda") return &d.centro_izquierda;
  if (sesgo == "centro-derecha") return &d.centro_derecha;
  if (sesgo == "derecha") return &d.derecha;
  return &d.centro;
}

// Runs `sql` with ?1 = cutoff and hands every row to `on_row`.
template <typename Fn>
Status each_row_since(Connection& conn, const char* sql, int64_t cutoff, Fn on_row) {
  auto st = conn.prepare(sql);
  if (!st) return Error{st.error()};
  if (Status s = st->bind_int(1, cutoff); !s) return s;
  for (;;) {
    auto row = st->step();
    if (!row) return Error{row.error()};
    if (!*row) return {};
    on_row(*st);
  }
}

}  // namespace

Result<Dieta> load_dieta(const std::filesystem::path& db, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  const int64_t cutoff = saturating_sub(now, kDietaWindow);
  Dieta d;
  Status s = each_row_since(*conn, "SELECT sesgo, COUNT(*) FROM lecturas WHERE leido_ts >= ?1 GROUP BY sesgo", cutoff,
                            [&](const Statement& row) {
                              auto sesgo = row.text(0);
                              auto n = row.integer(1);
                              if (!sesgo || !n) return;
                              d.total_lecturas += static_cast<uint64_t>(*n);
                              *bucket_for(d, *sesgo) += static_cast<uint64_t>(*n);
                            });
  if (!s) return Error{s.error()};
  s = each_row_since(*conn,
                     "SELECT l.medio_slug, COALESCE(m.nombre, l.medio_slug), COUNT(*) AS c FROM lecturas l "
                     "LEFT JOIN medios m ON m.slug = l.medio_slug WHERE l.leido_ts >= ?1 "
                     "GROUP BY l.medio_slug ORDER BY c DESC LIMIT 5",
                     cutoff, [&](const Statement& row) {
                       auto slug = row.text(0);
                       auto nombre = row.text(1);
                       auto n = row.integer(2);
                       if (!slug || !nombre || !n) return;
                       d.medios_top.push_back({std::move(*slug), std::move(*nombre), static_cast<uint64_t>(*n)});
                     });
  if (!s) return Error{s.error()};
  return d;
}

void write_dieta_json(JsonWriter& w, const Dieta& d) {
  w.begin_object()
      .key("total_lecturas").unsigned_integer(d.total_lecturas)
      .key("izquierda").unsigned_integer(d.izquierda)
      .key("centro_izquierda").unsigned_integer(d.centro_izquierda)
      .key("centro").unsigned_integer(d.centro)
      .key("centro_derecha").unsigned_integer(d.centro_derecha)
      .key("derecha").unsigned_integer(d.derecha)
      .key("medios_top").begin_array();
  for (const auto& m : d.medios_top) {
    w.begin_array().string(m.slug).string(m.nombre).unsigned_integer(m.lecturas).end_array();
  }
  w.end_array().end_object();
}

Result<std::string> get_snapshot(const std::filesystem::path& db, const KeyProtector* keys, int64_t now) {
  // Read before the data: a sync that ends while the data is read is then seen as still running,
  // and a page that waits for it finds it over and reads again, instead of taking the older data
  // as the outcome of no sync at all.
  const bool sincronizando = SYNC_FLIGHT.running(db);
  // The outlets are read once and serve both the stories' headlines and the outlet list; a failure
  // reads the same as a failing story load would.
  auto medios = load_medios(db, now);
  if (!medios) return Error{medios.error()};
  auto historias = load_historias(db, *medios);
  if (!historias) return Error{historias.error()};
  auto ajustes = load_ajustes(db, keys);
  if (!ajustes) return Error{ajustes.error()};
  auto dieta = load_dieta(db, now);
  if (!dieta) return Error{dieta.error()};

  std::string out;
  out.reserve(historias->size() * 4096 + medios->size() * 1024 + 4096);
  JsonWriter w(out);
  w.begin_object().key("historias").begin_array();
  for (const auto& h : *historias) write_historia_json(w, h);
  w.end_array().key("medios").begin_array();
  for (const auto& m : *medios) write_medio_json(w, m);
  w.end_array().key("ajustes");
  write_ajustes_json(w, *ajustes);
  w.key("dieta");
  write_dieta_json(w, *dieta);
  write_db_size_kb(w, db_file_size_kb(db));
  w.key("sincronizando").boolean(sincronizando);
  w.end_object();
  return out;
}

Result<std::string> get_snapshot(const std::filesystem::path& db) {
  auto keys = KeyProtector::for_user(process_env());
  return get_snapshot(db, keys ? &*keys : nullptr);
}

}  // namespace zelvra
