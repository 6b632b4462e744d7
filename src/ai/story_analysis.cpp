/*
 * Asks the AI for a neutral analysis of one story and stores it. analyze_story loads settings,
 * outlets and stories, then builds the user prompt from the story's headlines with each outlet's
 * name, bias and factuality. It sends that prompt with the fixed system text through call_ai,
 * reads the reply into an AiAnalysis and writes it to the database. The first failing step returns
 * its error and nothing is stored.
 */
#include "ai/story_analysis.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "ai/call_ai.h"
#include "storage/ajustes.h"
#include "storage/storage_read.h"
#include "storage/story_analysis_write.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

// The keys named here are the ones read_analysis_reply reads; a key renamed on only one side
// leaves that field empty.
const std::string_view kAnalysisSystemText =
    "Eres un editor periodístico neutral en español. Analiza las coberturas de una misma noticia (incluso si "
    "algunos titulares están en inglés o portugués, responde TODO en español) y devuelve ÚNICAMENTE un objeto "
    "JSON válido (sin markdown ni texto extra) con estas claves exactas: {\"resumen_neutral\": \"3-4 frases "
    "objetivas\", \"hechos_comunes\": [\"Hecho 1\", \"Hecho 2\"], \"enfasis_izquierda\": \"...\", "
    "\"enfasis_centro\": \"...\", \"enfasis_derecha\": \"...\", \"pendiente_verificar\": [\"...\"]}.";

namespace {

std::string trimmed_string(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // A missing or non-string member gives an empty string, not an error.
  if (it == object.end() || !it->is_string()) return {};
  return std::string(trim_space(it->get_ref<const std::string&>()));
}

}  // namespace

std::string analysis_user_text(const Historia& historia, const std::vector<Medio>& medios) {
  std::unordered_map<std::string_view, const Medio*> by_slug;
  // When two outlets share a slug, the later one in `medios` wins.
  for (const Medio& m : medios) by_slug.insert_or_assign(m.slug, &m);

  std::string text = "HISTORIA: " + historia.titulo + "\nCOBERTURAS:\n";
  size_t lines = 0;
  for (const Titular& t : historia.titulares) {
    // Only the first kMaxCoverageLines headlines, in story order, go into the prompt.
    if (lines == kMaxCoverageLines) break;
    const auto it = by_slug.find(t.medio);
    const Medio* medio = it == by_slug.end() ? nullptr : it->second;
    if (lines > 0) text += '\n';
    text += "- [";
    // A headline whose outlet slug is unknown shows the slug itself, bias "centro" and factuality
    // "mixta".
    text += medio != nullptr ? medio->nombre : t.medio;
    text += " | Sesgo: ";
    text += medio != nullptr ? medio->sesgo : "centro";
    text += " | Factualidad: ";
    text += medio != nullptr ? medio->factualidad : "mixta";
    text += "] Titular: \"" + t.texto + "\" | Extracto: \"" + t.bajada + "\"";
    ++lines;
  }
  return text;
}

std::vector<std::string> json_string_list(const Json& object, std::string_view key) {
  std::vector<std::string> out;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const Json& item : *it) {
    if (!item.is_string()) continue;
    const std::string_view trimmed = trim_space(item.get_ref<const std::string&>());
    // Non-string and blank items are dropped: ["  a ", "", 3] gives ["a"].
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

Result<AiAnalysis> read_analysis_reply(std::string_view reply, std::string_view proveedor, int64_t now) {
  const std::string_view t = trim_space(reply);
  // The JSON is taken from the first "{" to the last "}", so prose or a markdown fence around it
  // is ignored: "```json\n{...}\n```" gives "{...}".
  const size_t start = t.find('{');
  if (start == std::string_view::npos) return Error{"La IA no devolvió JSON válido"};
  const size_t end = t.rfind('}');
  // When no "}" comes after the first "{", the reply is reported as incomplete JSON.
  if (end == std::string_view::npos || end < start) return Error{"La IA no devolvió JSON completo"};

  Json object;
  try {
    object = Json::parse(repair_utf8(t.substr(start, end - start + 1)));
  } catch (const std::exception& e) {
    return Error{"Error parseando JSON de IA: " + repair_utf8(e.what())};
  }

  AiAnalysis a;
  // Missing keys leave their fields empty, and the analysis still succeeds.
  if (object.is_object()) {
    a.resumen_neutral = trimmed_string(object, "resumen_neutral");
    a.hechos_comunes = json_string_list(object, "hechos_comunes");
    a.enfasis_izquierda = trimmed_string(object, "enfasis_izquierda");
    a.enfasis_centro = trimmed_string(object, "enfasis_centro");
    a.enfasis_derecha = trimmed_string(object, "enfasis_derecha");
    a.pendiente_verificar = json_string_list(object, "pendiente_verificar");
  }
  a.proveedor = std::string(proveedor);
  a.generado_ts = now;
  return a;
}

Result<AiAnalysis> analyze_story(const std::filesystem::path& db, const Endpoints& endpoints,
                                 std::string_view historia_id, const std::function<int64_t()>& clock) {
  auto ajustes = load_ajustes(db);
  if (!ajustes) return Error{ajustes.error()};
  auto medios = load_medios(db, clock());
  if (!medios) return Error{medios.error()};
  auto historias = load_historias(db, *medios);
  if (!historias) return Error{historias.error()};

  const auto historia = std::ranges::find(*historias, historia_id, &Historia::id);
  if (historia == historias->end()) return Error{"Historia no encontrada"};

  auto reply = call_ai(*ajustes, kAnalysisSystemText, analysis_user_text(*historia, *medios), endpoints);
  if (!reply) return Error{reply.error()};
  // The clock is read again here, so generado_ts is the time the reply was read.
  auto analisis = read_analysis_reply(reply->text, reply->proveedor, clock());
  if (!analisis) return analisis;
  // A failed store discards the analysis even though the AI answered.
  if (Status s = store_historia_analisis(db, historia_id, *analisis); !s) return Error{s.error()};
  return analisis;
}

}  // namespace zelvra
