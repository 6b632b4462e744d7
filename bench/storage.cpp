// Storage benchmarks on a database of realistic size: the snapshot the pages reload after every
// change, and the replacement of all stories after a clustering.
//
//   ./build/bench_storage
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "storage/db.h"
#include "core/records.h"
#include "storage/schema.h"
#include "core/records_json.h"
#include "commands/snapshot.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"

namespace zelvra {
namespace {

// A fixed clock. Every generated timestamp is counted back from it, and every loader gets it as
// "now", so the results do not depend on when the benchmark runs.
constexpr int64_t kNow = 1'700'000'000;
constexpr int kMedios = 114;
constexpr int kArticulos = 20'000;
constexpr int kHistorias = 480;
// The assignments cycle over the stories with a % kHistorias, and 2,800 = 480 × 5 + 400. Stories 0
// to 399 therefore get six articles each, and the rest get five.
constexpr int kAsignados = 2'800;

// Writes n in lowercase hex, right-aligned in a field of width zeros. The loop fills from the last
// digit and stops once n runs out, so hex_id(255, 4) gives "00ff". Digits beyond width are
// dropped.
std::string hex_id(uint64_t n, int width) {
  static const char* kHex = "0123456789abcdef";
  std::string s(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && n > 0; --i, n >>= 4) s[static_cast<size_t>(i)] = kHex[n & 15];
  return s;
}

// The +1 keeps ids from starting at zero: story 0 becomes "h-000000000001".
std::string story_id(int i) { return "h-" + hex_id(static_cast<uint64_t>(i) + 1, 12); }

// Deterministic per index. The region cycles chile, americas, internacional by i % 3. The update
// time steps back one minute per index, and publication is two hours before that. medios_count
// runs from 1 to 9.
Historia make_story(int i) {
  Historia h;
  h.id = story_id(i);
  h.titulo = "Titular representativo de la historia número " + std::to_string(i) + " con algo de texto";
  h.entradilla = "Una entradilla de longitud habitual que resume lo que cuentan los medios sobre el hecho.";
  h.resumen = "Resumen generado de una o dos frases para la historia " + std::to_string(i) + ".";
  h.categoria = "Política";
  h.region = i % 3 == 0 ? "chile" : (i % 3 == 1 ? "americas" : "internacional");
  h.actualizado_ts = kNow - i * 60;
  h.publicado_ts = h.actualizado_ts - 7200;
  h.articulos = 6;
  h.medios_count = static_cast<uint64_t>(1 + i % 9);
  h.imagen_url = "https://img.example/" + std::to_string(i) + ".jpg";
  h.timeline = {0, 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 1};
  return h;
}

// Article ids use the same hex_id(a + 1, 16) as the rows inserted in fill, so the assignments
// point at the first 2,800 articles. The third field is true for every eleventh one, starting with
// a = 0.
std::vector<StoryAssignment> make_assignments() {
  std::vector<StoryAssignment> out;
  for (int a = 0; a < kAsignados; ++a) {
    out.push_back({hex_id(static_cast<uint64_t>(a) + 1, 16), story_id(a % kHistorias), a % 11 == 0});
  }
  return out;
}

// Builds the benchmark database in a temporary directory. Outlets, articles and readings go in
// through plain inserts, and stories are then written through store_historias. The destructor
// deletes the whole directory.
class Database {
 public:
  Database() {
    // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array, not a
    // literal.
    char tmpl[] = "/tmp/zelvra-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ / "zelvra.db";
    auto conn = open_db(path_);
    // Any failure to open the database or apply the schema aborts the process before any benchmark
    // runs.
    if (!conn || !apply_schema(*conn)) std::abort();
    // Outlets and articles go in first, because the assignments stored next refer to these article
    // ids.
    fill(*conn);
    std::vector<Historia> stories;
    for (int i = 0; i < kHistorias; ++i) stories.push_back(make_story(i));
    if (!store_historias(path_, stories, make_assignments())) std::abort();
  }
  ~Database() {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  // All inserts run in one BEGIN/COMMIT transaction. Each prepared statement is reused across
  // rows, and individual results are ignored.
  void fill(Connection& conn) {
    (void)conn.exec("BEGIN");
    auto medio = conn.prepare(
        "INSERT INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, "
        "propiedad, propietario, sitio_web, rss_urls_json, youtube_channel_id, redes_json, tiene_paywall, suscrito, "
        "favorito, activo, descripcion, fuente_rating) VALUES (?1, ?2, 'MM', 'Chile', 'chile', 'nacional', 'es', "
        "'prensa', 'centro', 'alta', 'independiente', 'Dueño', 'https://m.example', '[\"https://m.example/feed\"]', "
        "NULL, '{\"x\":null,\"instagram\":null,\"youtube\":null,\"bluesky\":null}', 0, 0, ?3, 1, "
        "'Un medio de prueba.', 'Catálogo')");
    // Creates the 114 outlets medio-0 to medio-113. Parameter 3 fills the favorito column, so only
    // the first 15 are favourites.
    for (int m = 0; m < kMedios; ++m) {
      // Reset before rebinding so that the same statement can run again for the next row.
      medio->reset();
      (void)medio->bind_text(1, "medio-" + std::to_string(m));
      (void)medio->bind_text(2, "Medio " + std::to_string(m));
      (void)medio->bind_flag(3, m < 15);
      (void)medio->run();
    }
    // ?6 is used twice, so each article is captured at the moment it is published.
    auto art = conn.prepare(
        "INSERT INTO articulos (id, medio_slug, titulo, bajada, url, imagen_url, publicado_ts, capturado_ts, formato) "
        "VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, ?6, 'articulo')");
    // Articles go round-robin over the outlets and step back 30 s each. The 20,000 of them span
    // 19,999 × 30 = 599,970 s, about 6.9 days before kNow.
    for (int a = 0; a < kArticulos; ++a) {
      art->reset();
      (void)art->bind_text(1, hex_id(static_cast<uint64_t>(a) + 1, 16));
      (void)art->bind_text(2, "medio-" + std::to_string(a % kMedios));
      (void)art->bind_text(3, "Titular del artículo " + std::to_string(a) + " sobre un hecho de actualidad");
      (void)art->bind_text(4, "Bajada del artículo con una o dos frases de contexto sobre lo ocurrido.");
      (void)art->bind_text(5, "https://m.example/noticia/" + std::to_string(a));
      (void)art->bind_int(6, kNow - a * 30);
      (void)art->run();
    }
    auto lectura = conn.prepare(
        "INSERT INTO lecturas (medio_slug, sesgo, articulo_url, leido_ts) VALUES (?1, ?2, 'https://u', ?3)");
    const char* sesgos[] = {"izquierda", "centro-izquierda", "centro", "centro-derecha", "derecha"};
    // 300 readings over the first 20 outlets, one every 10 minutes (about 50 hours in all), with
    // the bias cycling through the five values.
    for (int l = 0; l < 300; ++l) {
      lectura->reset();
      (void)lectura->bind_text(1, "medio-" + std::to_string(l % 20));
      (void)lectura->bind_text(2, sesgos[l % 5]);
      (void)lectura->bind_int(3, kNow - l * 600);
      (void)lectura->run();
    }
    (void)conn.exec("COMMIT");
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

// A function-local static, built by the first benchmark that calls it and shared by all the rest.
// Each benchmark calls it before its timed loop, so building the database is never timed.
Database& database() {
  static Database db;
  return db;
}

// answer_kb reports the size, in KiB, of the last snapshot produced.
void BM_GetSnapshot(benchmark::State& state) {
  const auto& db = database();
  size_t bytes = 0;
  for (auto _ : state) {
    auto snap = get_snapshot(db.path(), nullptr, kNow);
    // SkipWithError does not leave the loop, which is why bytes falls back to 0 on the next line.
    if (!snap) state.SkipWithError(snap.error().c_str());
    bytes = snap ? snap->size() : 0;
    // Keeps the compiler from discarding the unused result.
    benchmark::DoNotOptimize(snap);
  }
  state.counters["answer_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_GetSnapshot)->Unit(benchmark::kMillisecond);

// The parts of the snapshot on their own.
void BM_LoadHistorias(benchmark::State& state) {
  const auto& db = database();
  for (auto _ : state) {
    auto r = load_historias(db.path(), kNow);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadHistorias)->Unit(benchmark::kMillisecond);

void BM_LoadMedios(benchmark::State& state) {
  const auto& db = database();
  for (auto _ : state) {
    auto r = load_medios(db.path(), kNow);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadMedios)->Unit(benchmark::kMillisecond);

// Stories are loaded once, outside the loop, so only serialization is timed. out starts empty on
// each iteration, so the string's growth is part of the measurement.
void BM_WriteHistoriasJson(benchmark::State& state) {
  const auto& db = database();
  auto historias = load_historias(db.path(), kNow);
  if (!historias) std::abort();
  for (auto _ : state) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const auto& h : *historias) write_historia_json(w, h);
    w.end_array();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WriteHistoriasJson)->Unit(benchmark::kMillisecond);

void BM_OpenDb(benchmark::State& state) {
  const auto& db = database();
  for (auto _ : state) {
    // Each connection is destroyed at the end of its iteration, so every open starts afresh.
    auto c = open_db(db.path());
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_OpenDb)->Unit(benchmark::kMillisecond);

void BM_LoadDieta(benchmark::State& state) {
  const auto& db = database();
  for (auto _ : state) {
    // The result is not checked, unlike the other loaders.
    auto r = load_dieta(db.path(), kNow);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadDieta)->Unit(benchmark::kMillisecond);

// The inputs are built before the loop, so only the write is timed. Each iteration writes the same
// 480 stories and 2,800 assignments that the constructor stored.
void BM_StoreHistorias(benchmark::State& state) {
  const auto& db = database();
  std::vector<Historia> stories;
  for (int i = 0; i < kHistorias; ++i) stories.push_back(make_story(i));
  const auto assignments = make_assignments();
  for (auto _ : state) {
    Status s = store_historias(db.path(), stories, assignments);
    if (!s) state.SkipWithError(s.error().c_str());
  }
}
BENCHMARK(BM_StoreHistorias)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvra

BENCHMARK_MAIN();
