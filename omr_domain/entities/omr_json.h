#pragma once
// The JSON forms of the domain types, on nlohmann::ordered_json (keys stay in insertion order, so
// dump(2) gives the export layout key by key; QJsonObject would sort them).
//
// Outward: OmrSheetResult::toMarkJson, OmrSectionResult::toJson, OmrDetectedField::toJson.
// Inward (the vision engine's output): OmrDetectedField / SuspectStrip ::fromVisionJson and
// ::listFromVision.
//
// Reading is strict: a value of the wrong JSON type (text where a number belongs, a list where an
// object belongs, a missing "questionIndex", a number too large for an integer) throws
// OmrJsonTypeError; nothing is skipped silently. Only OmrJsonTypeError is thrown, never nlohmann's
// own exceptions. A key holding null counts as absent wherever the key is optional.

#include "omr_domain/entities/omr_entities.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class OmrJsonTypeError : public std::invalid_argument {
public:
    // message is a Turkish sentence in UTF-8 naming the key and the type found.
    explicit OmrJsonTypeError(const std::string& message) : std::invalid_argument(message) {}
};

// "double", "suspect", "ambiguous".
QString suspectKindWord(SuspectKind kind);
// "double" and "suspect" name their members; any other word, or none at all, is ambiguous.
SuspectKind suspectKindFromWord(const std::optional<QString>& word);

// {"1": "A", "2": null, ...} in question order.
nlohmann::ordered_json answersMapToJson(const AnswersMap& answers);
