#pragma once
// A sheet result written whole, every field, and read back to the same value: the lines of a
// part file keep what the exporters need (and what the screens would) so that a merge of parts
// exports exactly what one run would have. The mark JSON leaves out the scoring figures, the
// image paths, the corners and the engine note, so it cannot serve here.
//
// Reading is strict: a missing key or a value of the wrong type throws OmrJsonTypeError with a
// Turkish sentence naming the key.

#include "omr_domain/entities/omr_entities.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json sheetResultToJson(const OmrSheetResult& result);
OmrSheetResult sheetResultFromJson(const nlohmann::ordered_json& object);

// The template fields the exporters read, and the key and penalty that make two parts the same exam.
nlohmann::ordered_json examTemplateToJson(const ExamTemplate& examTemplate);
ExamTemplate examTemplateFromJson(const nlohmann::ordered_json& object);
