/*
 * Translates on the user's request. translate_story finds the story among all loaded stories and
 * first translates and stores its own title and lead. It then hands each untranslated, non-Spanish
 * headline to a task; the tasks share one semaphore and a copy of the app state, and the successes
 * are summed. translate_article translates one headline and its lead and stores them with the
 * article, and the command functions wrap both as JSON answers.
 */
#include "commands/translate_commands.h"

#include <future>
#include <memory>
#include <vector>

#include "core/json_writer.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"
#include "translate/translate_items.h"

namespace zelvra {

Result<uint64_t> translate_story(const AppState& state, std::string_view historia_id) {
  auto historias = load_historias(state.db_path);
  if (!historias) return Error{historias.error()};
  const Historia* historia = nullptr;
  for (const Historia& h : *historias) {
    if (h.id == historia_id) {
      historia = &h;
      break;
    }
  }
  if (historia == nullptr) return Error{"Historia no encontrada"};

  uint64_t count = 0;
  // Example: an English story with an untranslated title and four headlines, one Spanish and one
  // failing, answers 1 + 2 = 3.
  if (historia->idioma != "es" && !historia->titulo_es) {
    auto pair = translate_pair(historia->titulo, historia->entradilla, state.endpoints);
    if (!pair) return Error{pair.error()};
    if (Status s = store_historia_traduccion(state.db_path, historia->id, pair->titulo, pair->bajada); !s) {
      return Error{s.error()};
    }
    count = 1;
  }

  // The tasks own what they use, so none is left pointing at this frame if waiting is cut short.
  const auto semaphore = std::make_shared<Semaphore>(kStoryTranslationPermits);
  const auto shared_state = std::make_shared<const AppState>(state);
  std::vector<std::future<bool>> tasks;
  for (const Titular& t : historia->titulares) {
    if (t.idioma == "es" || t.texto_es) continue;
    // Each task copies its headline's id, text and lead, and every translate_titular call takes
    // the same semaphore, created with kStoryTranslationPermits.
    tasks.push_back(spawn_joinable([semaphore, shared_state, id = t.id, texto = t.texto, bajada = t.bajada] {
      return translate_titular(*semaphore, *shared_state, id, texto, bajada);
    }));
  }
  // Waiting on every future in order means the call returns only after all headline tasks end; a
  // false result adds nothing.
  for (auto& task : tasks) {
    try {
      if (task.get()) ++count;
    } catch (...) {
      // A task that ended abnormally counts for nothing.
    }
  }
  return count;
}

Result<ArticleTranslation> translate_article(const AppState& state, std::string_view articulo_id,
                                             std::string_view titulo, std::string_view bajada) {
  // Unlike translate_story, no language or existing-translation check is made here, so the texts
  // are always sent.
  auto pair = translate_pair(titulo, bajada, state.endpoints);
  if (!pair) return Error{pair.error()};
  if (Status s = store_articulo_traduccion(state.db_path, articulo_id, pair->titulo, pair->bajada); !s) {
    return Error{s.error()};
  }
  return ArticleTranslation{std::move(pair->titulo), std::move(pair->bajada)};
}

Result<std::string> translate_story_command(const CommandContext& ctx) {
  auto id = ctx.args.text("historiaId");
  if (!id) return Error{id.error()};
  auto count = translate_story(ctx.state, *id);
  if (!count) return Error{count.error()};
  return std::to_string(*count);
}

Result<std::string> translate_article_command(const CommandContext& ctx) {
  auto id = ctx.args.text("articuloId");
  // All three arguments are read before any is checked, and the first failure in the order id,
  // titulo, bajada is the one reported.
  auto titulo = ctx.args.text("titulo");
  auto bajada = ctx.args.text("bajada");
  if (!id) return Error{id.error()};
  if (!titulo) return Error{titulo.error()};
  if (!bajada) return Error{bajada.error()};
  auto translation = translate_article(ctx.state, *id, *titulo, *bajada);
  if (!translation) return Error{translation.error()};
  std::string out;
  // The lead is written as null when the translation has none.
  JsonWriter(out).begin_array().string(translation->titulo_es).optional_string(translation->bajada_es).end_array();
  return out;
}

}  // namespace zelvra
