// Writing articles, stories, the feed cache and translations. Each operation opens its own
// connection and closes it before returning. Errors: "SQLite open error: ..." when the database
// cannot be opened, otherwise the database library's message.
//
// `now` is the wall clock in Unix seconds; tests pass their own. Time arithmetic saturates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/records.h"
#include "core/result.h"

namespace zelvra {

// Deletes the articles published and the stories updated before now - max(retention_days, 1) days.
// No transaction: when the story delete fails the articles stay deleted.
Status purge_expired(const std::filesystem::path& db, int64_t retention_days, int64_t now = unix_now());

// Inserts the articles in one transaction, skipping those whose id or address is already stored.
// Every new row starts without story, not agency copy and unread. Returns how many were inserted;
// on any failure nothing of the batch stays.
Result<uint64_t> insert_articulos(const std::filesystem::path& db, const std::vector<Articulo>& articulos);

// Records the outcome of one feed download. A stored ETag or Last-Modified survives an answer that
// brings none; the time, status and error always describe the latest answer.
Status store_feed_cache(const std::filesystem::path& db, std::string_view url,
                        const std::optional<std::string>& etag, const std::optional<std::string>& last_modified,
                        int32_t status, const std::optional<std::string>& error, int64_t now = unix_now());

// Replaces every story and applies the article assignments, all in one write transaction. A story
// whose id was stored before with an AI summary, an AI analysis or a Spanish title keeps all four
// of those stored values (Spanish lead included); the others take the new record's translations
// and no AI values. The kept values are read inside the transaction, so nothing written by another
// command meanwhile is lost. On any failure nothing changes.
Status store_historias(const std::filesystem::path& db, const std::vector<Historia>& historias,
                       const std::vector<StoryAssignment>& assignments);

// Stores a Spanish title, and the Spanish lead when given (otherwise the stored lead stays). An
// unknown id changes nothing.
Status store_articulo_traduccion(const std::filesystem::path& db, std::string_view articulo_id,
                                 std::string_view titulo_es, const std::optional<std::string>& bajada_es);
Status store_historia_traduccion(const std::filesystem::path& db, std::string_view historia_id,
                                 std::string_view titulo_es, const std::optional<std::string>& entradilla_es);

}  // namespace zelvra
