// The JSON forms of the news records: what the pages receive and what the JSON columns hold.
//
// Writers append one compact value to a JsonWriter, keys in the record's declaration order, absent
// values as null. Readers take the text of a JSON column and give nothing when it cannot be read;
// callers fall back as each read operation decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/records.h"

namespace zelvra {

void write_redes_json(JsonWriter& w, const RedesSociales& r);
void write_medio_json(JsonWriter& w, const Medio& m);          // its redes nested as an object
void write_ai_analysis_json(JsonWriter& w, const AiAnalysis& a);
void write_titular_json(JsonWriter& w, const Titular& t);
void write_historia_json(JsonWriter& w, const Historia& h);     // analisis_ia and titulares nested
// The object entry "db_size_kb": kb (the caller is inside an object).
void write_db_size_kb(JsonWriter& w, uint64_t kb);

// Texts of the JSON columns.
std::string redes_json(const RedesSociales& r);             // medios.redes_json
std::string ai_analysis_json(const AiAnalysis& a);          // historias.analisis_ia_json
std::string string_list_json(const std::vector<std::string>& items);  // medios.rss_urls_json
std::string timeline_json(const std::vector<uint64_t>& counters);     // historias.timeline_json

// Column readers. A text is readable when it is one JSON value (white space around allowed) of the
// record's form: RedesSociales an object of the four links (string or null, missing ones null,
// others ignored, none given twice) or an array of exactly four; AiAnalysis an object with all eight
// fields (others ignored, none given twice, no null) or an array of exactly eight; a list of
// strings; a timeline of non-negative integers of any length.
std::optional<RedesSociales> read_redes_json(std::string_view text);
std::optional<AiAnalysis> read_ai_analysis_json(std::string_view text);
std::optional<std::vector<std::string>> read_string_list_json(std::string_view text);
std::optional<std::vector<uint64_t>> read_timeline_json(std::string_view text);

// The same record readers on an already parsed value, with the reader's error detail.
Result<RedesSociales> read_redes(const Json& v, const std::vector<std::string>& repeated_keys = {});
Result<AiAnalysis> read_ai_analysis(const Json& v, const std::vector<std::string>& repeated_keys = {});

}  // namespace zelvra
