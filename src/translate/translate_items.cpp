/*
 * Translates an item's title and lead through translate_text and writes them to the database at
 * state.db_path. translate_pair requires the title to translate. The two task functions hold a
 * semaphore permit around that work and the store, and they differ only in whether they report the
 * outcome.
 */
#include "translate/translate_items.h"

#include "storage/storage_write.h"
#include "text/unicode.h"
#include "translate/translate.h"

namespace zelvra {

Result<TranslatedPair> translate_pair(std::string_view titulo, std::string_view bajada, const Endpoints& endpoints) {
  auto titulo_es = translate_text(titulo, endpoints);
  if (!titulo_es) return Error{titulo_es.error()};
  TranslatedPair pair{std::move(*titulo_es), std::nullopt};
  if (!trim_space(bajada).empty()) {
    if (auto bajada_es = translate_text(bajada, endpoints)) pair.bajada = std::move(*bajada_es);
  }
  return pair;
}

bool translate_titular(Semaphore& semaphore, const AppState& state, const std::string& articulo_id,
                       const std::string& texto, const std::string& bajada) {
  // The permit is kept until return, so the limit covers the storage as well as the requests.
  const auto permit = semaphore.acquire();
  auto pair = translate_pair(texto, bajada, state.endpoints);
  if (!pair) return false;
  return store_articulo_traduccion(state.db_path, articulo_id, pair->titulo, pair->bajada).ok();
}

void translate_historia(Semaphore& semaphore, const AppState& state, const std::string& historia_id,
                        const std::string& titulo, const std::string& entradilla) {
  const auto permit = semaphore.acquire();
  auto pair = translate_pair(titulo, entradilla, state.endpoints);
  if (!pair) return;
  (void)store_historia_traduccion(state.db_path, historia_id, pair->titulo, pair->bajada);
}

}  // namespace zelvra
