/*
 * Tests writing records as JSON and reading JSON back into records. Writers emit every field in a
 * fixed order, filling unset fields with defaults or null. Readers accept an object or a
 * positional array, skip unknown keys, and reject repeated known keys, wrong types and text after
 * the value. parse_json_text reports repeated keys separately, and read_ai_analysis uses that list
 * to produce the exact error texts checked in ReaderErrorDetails.
 */
#include "core/records_json.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvra {
namespace {

// Runs fn on a JsonWriter over an empty string and returns what was written.
template <typename Fn>
std::string written(Fn fn) {
  std::string out;
  JsonWriter w(out);
  fn(w);
  return out;
}

// These values match the analysis JSON used below, so the reader's results are compared against
// this record.
AiAnalysis sample_analysis() {
  AiAnalysis a;
  a.resumen_neutral = "Resumen";
  a.hechos_comunes = {"h1", "h2"};
  a.enfasis_izquierda = "izq";
  a.enfasis_centro = "cen";
  a.enfasis_derecha = "der";
  a.pendiente_verificar = {};
  a.proveedor = "Claude";
  a.generado_ts = 1700000000;
  return a;
}

TEST(RecordsJson, MedioWithoutChannelOrLinks) {
  Medio m;
  m.slug = "la-voz";
  m.nombre = "La \"Voz\"";
  m.siglas = "LV";
  m.pais = "Chile · Biobío";
  m.region = "chile";
  m.subregion = "biobio";
  m.idioma = "es";
  m.formato = "radio";
  m.sesgo = "centro";
  m.factualidad = "alta";
  m.propiedad = "familiar";
  m.propietario = "Familia X";
  m.sitio_web = "https://lavoz.cl";
  m.rss_urls = {"https://lavoz.cl/feed", "https://lavoz.cl/rss"};
  m.tiene_paywall = true;
  m.favorito = true;
  m.descripcion = "Una radio.";
  m.fuente_rating = "Agregado por el usuario";
  m.articulos_hoy = 12;
  // Unset fields still appear: youtube_channel_id is null, all four redes are null, suscrito is
  // false and activo is true.
  EXPECT_EQ(written([&](JsonWriter& w) { write_medio_json(w, m); }),
            R"({"slug":"la-voz","nombre":"La \"Voz\"","siglas":"LV","pais":"Chile · Biobío","region":"chile",)"
            R"("subregion":"biobio","idioma":"es","formato":"radio","sesgo":"centro","factualidad":"alta",)"
            R"("propiedad":"familiar","propietario":"Familia X","sitio_web":"https://lavoz.cl",)"
            R"("rss_urls":["https://lavoz.cl/feed","https://lavoz.cl/rss"],"youtube_channel_id":null,)"
            R"("redes":{"x":null,"instagram":null,"youtube":null,"bluesky":null},"tiene_paywall":true,)"
            R"("suscrito":false,"favorito":true,"activo":true,"descripcion":"Una radio.",)"
            R"("fuente_rating":"Agregado por el usuario","articulos_hoy":12})");
}

TEST(RecordsJson, HistoriaWithAndWithoutAnalysis) {
  Historia h;
  h.id = "h-0123456789ab";
  h.titulo = "Dijo \"no\"\tal ñandú";
  h.entradilla = "E";
  h.entradilla_es = "E es";
  h.resumen = "R";
  h.categoria = "Política";
  h.region = "chile";
  h.actualizado_ts = -5;
  h.publicado_ts = -10;
  h.articulos = 2;
  h.medios_count = 1;
  h.blindspot = "derecha";
  h.fuentes = {"a"};
  h.formatos = {"tv", "prensa"};
  h.timeline = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  Titular t;
  t.id = "0123456789abcdef";
  t.medio = "a";
  t.idioma = "es";
  t.texto = "T";
  t.bajada = "";
  t.url = "https://a/1";
  t.publicado_ts = 3;
  t.formato = "video";
  t.es_cable_agencia = true;
  h.titulares = {t};
  // The text is split around analisis_ia so the same head and tail serve both runs. Unset fields
  // come out as titulo_es null, idioma "es", subregion "nacional", cables_agencia 0, and the
  // titular's empty bajada stays "" rather than null.
  const std::string head =
      R"({"id":"h-0123456789ab","titulo":"Dijo \"no\"\tal ñandú","titulo_es":null,"entradilla":"E",)"
      R"("entradilla_es":"E es","idioma":"es","resumen":"R","resumen_ia":null,"analisis_ia":)";
  const std::string tail =
      R"(,"categoria":"Política","region":"chile","subregion":"nacional","actualizado_ts":-5,)"
      R"("publicado_ts":-10,"articulos":2,"medios_count":1,"cables_agencia":0,"blindspot":"derecha",)"
      R"("imagen_url":null,"imagen_tema":"politica","fuentes":["a"],"formatos":["tv","prensa"],)"
      R"("timeline":[0,0,0,0,0,0,0,0,0,0,1,1],"titulares":[{"id":"0123456789abcdef","medio":"a",)"
      R"("idioma":"es","texto":"T","texto_es":null,"bajada":"","bajada_es":null,"url":"https://a/1",)"
      R"("publicado_ts":3,"formato":"video","es_cable_agencia":true,"tiene_paywall":false,"suscrito":false}]})";
  EXPECT_EQ(written([&](JsonWriter& w) { write_historia_json(w, h); }), head + "null" + tail);

  h.analisis_ia = sample_analysis();
  const std::string analysis =
      R"({"resumen_neutral":"Resumen","hechos_comunes":["h1","h2"],"enfasis_izquierda":"izq",)"
      R"("enfasis_centro":"cen","enfasis_derecha":"der","pendiente_verificar":[],"proveedor":"Claude",)"
      R"("generado_ts":1700000000})";
  // The analysis is embedded as the same object that ai_analysis_json produces on its own.
  EXPECT_EQ(written([&](JsonWriter& w) { write_historia_json(w, h); }), head + analysis + tail);
  EXPECT_EQ(ai_analysis_json(*h.analisis_ia), analysis);
}

TEST(RecordsJson, ColumnTexts) {
  EXPECT_EQ(timeline_json(std::vector<uint64_t>(12, 0)), "[0,0,0,0,0,0,0,0,0,0,0,0]");
  // An empty timeline is written as [] and not padded to twelve entries.
  EXPECT_EQ(timeline_json({}), "[]");
  EXPECT_EQ(string_list_json({"https://a/feed", "https://b/\"x\""}), R"(["https://a/feed","https://b/\"x\""])");
  RedesSociales r;
  r.x = "https://x.com/a";
  EXPECT_EQ(redes_json(r), R"({"x":"https://x.com/a","instagram":null,"youtube":null,"bluesky":null})");
  // write_db_size_kb adds one key to an object already open, with the comma placed for it.
  EXPECT_EQ(written([](JsonWriter& w) { w.begin_object().key("a").integer(1); write_db_size_kb(w, 42); w.end_object(); }),
            R"({"a":1,"db_size_kb":42})");
}

TEST(RecordsJson, RedesReader) {
  RedesSociales only_x;
  only_x.x = "https://x.com/a";
  RedesSociales all;
  all.x = "x";
  all.instagram = "i";
  all.youtube = "y";
  all.bluesky = "b";
  struct Case {
    std::string text;
    std::optional<RedesSociales> want;
  };
  // Explicit null counts as absent and surrounding white space is allowed. The array form needs
  // exactly four strings in the order x, instagram, youtube, bluesky. A repeated known key rejects
  // the whole text, while a repeated unknown key is skipped.
  const Case cases[] = {
      {R"({"x":"https://x.com/a","mastodon":"m"})", only_x},
      {R"( {"x":"https://x.com/a","youtube":null} )", only_x},
      {R"({})", RedesSociales{}},
      {R"(["x","i","y","b"])", all},
      {R"({"x":"https://x.com/a","x":"https://x.com/b"})", std::nullopt},  // a key given twice
      {R"({"x":"a","other":1,"other":2})", RedesSociales{"a", {}, {}, {}}},  // repeated unknown key is skipped
      {R"({"x":5})", std::nullopt},
      {R"(["x","i","y"])", std::nullopt},
      {R"(["x","i","y","b","z"])", std::nullopt},
      {R"({"x":"a"} {})", std::nullopt},  // something after the value
      {"", std::nullopt},
      {"null", std::nullopt},
      {"\"x\"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_redes_json(c.text), c.want) << c.text;
  }
}

TEST(RecordsJson, AiAnalysisReader) {
  const std::string full =
      R"({"resumen_neutral":"Resumen","hechos_comunes":["h1","h2"],"enfasis_izquierda":"izq",)"
      R"("enfasis_centro":"cen","enfasis_derecha":"der","pendiente_verificar":[],"proveedor":"Claude",)"
      R"("generado_ts":1700000000)";
  struct Case {
    std::string text;
    bool readable;
  };
  // Extra unknown fields are accepted, while a missing proveedor, a repeated key (even null then a
  // value) or a non-integer timestamp reject. substr(0, size - 10) cuts the ten digits of
  // 1700000000 so 1.5 takes their place. The array form needs all eight elements, and list entries
  // must be strings.
  const Case cases[] = {
      {full + "}", true},
      {full + R"(,"modelo":"x"})", true},
      {R"(["Resumen",["h1","h2"],"izq","cen","der",[],"Claude",1700000000])", true},
      {R"({"resumen_neutral":"Resumen","hechos_comunes":["h1","h2"],"enfasis_izquierda":"izq",)"
       R"("enfasis_centro":"cen","enfasis_derecha":"der","pendiente_verificar":[],"generado_ts":1})", false},
      {full + R"(,"proveedor":"Otro"})", false},
      {R"({"resumen_neutral":null,)" + full.substr(1) + "}", false},
      {full.substr(0, full.size() - 10) + "1.5}", false},
      {R"(["Resumen",["h1"],"izq","cen","der",[],"Claude"])", false},
      {R"(["Resumen",["h1",2],"izq","cen","der",[],"Claude",1])", false},
  };
  for (const auto& c : cases) {
    auto r = read_ai_analysis_json(c.text);
    EXPECT_EQ(r.has_value(), c.readable) << c.text;
    // Checking r as well keeps a wrongly readable case from dereferencing an empty result.
    if (r && c.readable) {
      EXPECT_EQ(*r, sample_analysis()) << c.text;
    }
  }
}

TEST(RecordsJson, ReaderErrorDetails) {
  struct Case {
    std::string text;
    std::string detail;
  };
  // The first missing field is reported in field order. Arrays that are too short or too long get
  // different texts. 2.0 is still a float, 9223372036854775808 is one past the int64 maximum, and
  // string values are not echoed while booleans and numbers are.
  const Case cases[] = {
      {R"({"resumen_neutral":"r"})", "missing field `hechos_comunes`"},
      {R"({"proveedor":"a","proveedor":"b"})", "duplicate field `proveedor`"},
      {R"(["r",[]])", "invalid length 2, expected struct AiAnalysis with 8 elements"},
      {R"(["r",[],"a","b","c",[],"p",1,2])", "invalid length 9, expected fewer elements in array"},
      {R"("text")", "invalid type: string, expected struct AiAnalysis"},
      {R"({"generado_ts":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"generado_ts":2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"generado_ts":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"generado_ts":"secret"})", "invalid type: string, expected i64"},
      {R"({"proveedor":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"proveedor":null})", "invalid type: null, expected a string"},
      {R"({"hechos_comunes":{}})", "invalid type: map, expected a sequence"},
      {R"({"hechos_comunes":[-1]})", "invalid type: integer `-1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json_text(c.text);
    ASSERT_TRUE(parsed) << c.text;
    // Duplicate keys are detected only through repeated_keys, since the parsed value alone keeps a
    // single entry per key.
    auto r = read_ai_analysis(parsed->value, parsed->repeated_keys);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.detail) << c.text;
  }
}

TEST(RecordsJson, ListReaders) {
  using Strings = std::optional<std::vector<std::string>>;
  // Strings may only be strings: numbers and null entries reject, as do invalid UTF-8 and a
  // leading byte-order mark, while surrounding white space is allowed.
  EXPECT_EQ(read_string_list_json(R"(["a","b"])"), Strings({"a", "b"}));
  EXPECT_EQ(read_string_list_json(" [] \n"), Strings(std::vector<std::string>{}));
  EXPECT_EQ(read_string_list_json(R"(["a",1])"), std::nullopt);
  EXPECT_EQ(read_string_list_json(R"(["a",null])"), std::nullopt);
  EXPECT_EQ(read_string_list_json(R"({"a":"b"})"), std::nullopt);
  EXPECT_EQ(read_string_list_json(""), std::nullopt);
  EXPECT_EQ(read_string_list_json("[\"\xff\"]"), std::nullopt);  // invalid UTF-8 inside a string
  EXPECT_EQ(read_string_list_json("\xEF\xBB\xBF[]"), std::nullopt);  // a byte-order mark is not JSON

  using Counts = std::optional<std::vector<uint64_t>>;
  // Entries must be plain unsigned 64-bit integers: the maximum is accepted, while one past it,
  // negatives, fractions, exponent form, quoted numbers and trailing text reject.
  EXPECT_EQ(read_timeline_json("[1,2,3]"), Counts({1, 2, 3}));
  EXPECT_EQ(read_timeline_json("[0,0,0,0,0,0,0,0,0,0,0,0]"), Counts(std::vector<uint64_t>(12, 0)));
  EXPECT_EQ(read_timeline_json("[18446744073709551615]"), Counts(std::vector<uint64_t>{18446744073709551615ULL}));
  EXPECT_EQ(read_timeline_json("[1,-1]"), std::nullopt);
  EXPECT_EQ(read_timeline_json("[1.5]"), std::nullopt);
  EXPECT_EQ(read_timeline_json("[1e2]"), std::nullopt);
  EXPECT_EQ(read_timeline_json("[18446744073709551616]"), std::nullopt);
  EXPECT_EQ(read_timeline_json("[\"1\"]"), std::nullopt);
  EXPECT_EQ(read_timeline_json("not json"), std::nullopt);
  EXPECT_EQ(read_timeline_json("[1],"), std::nullopt);
}

}  // namespace
}  // namespace zelvra
