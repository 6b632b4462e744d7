/*
 * Stores a story's AI analysis on its row: one UPDATE gets the neutral summary, the whole analysis
 * serialised by ai_analysis_json and the id, and the first failing open, prepare, bind or run
 * returns its error.
 */
#include "storage/story_analysis_write.h"

#include "core/records_json.h"
#include "storage/db.h"

namespace zelvra {

Status store_historia_analisis(const std::filesystem::path& db, std::string_view historia_id,
                               const AiAnalysis& analisis) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  auto st = conn->prepare("UPDATE historias SET resumen_ia = ?1, analisis_ia_json = ?2 WHERE id = ?3");
  if (!st) return Error{st.error()};
  if (Status s = st->bind_text(1, analisis.resumen_neutral); !s) return s;
  if (Status s = st->bind_text(2, ai_analysis_json(analisis)); !s) return s;
  if (Status s = st->bind_text(3, historia_id); !s) return s;
  return st->run();
}

}  // namespace zelvra
