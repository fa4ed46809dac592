#pragma once
// One identity field as the engine reports it: the field object the application reads into an
// OmrDetectedField ("kind", "label", "value", "columns", "rows", "markedCount", "suspectColumns").

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bubblescope::identity {

using Json = nlohmann::ordered_json;

enum class IdentityKind { studentNumber, studentName, booklet, tcKimlikNo };

const char* kindWord(IdentityKind kind);  // "studentNumber", "studentName", "booklet", "tcKimlikNo"
const char* kindLabel(IdentityKind kind); // "Öğrenci No", "Ad Soyad", "Kitapçık", "T.C. Kimlik No"

struct IdentityField {
    IdentityKind kind = IdentityKind::studentNumber;
    std::string label;
    std::string value;               // UTF-8; "?" where a column holds more than one mark
    int columns = 0;                 // symbol positions (the booklet has one)
    int rows = 0;                    // symbols per position (10 digits, 29 or 26 letters, 5 booklets)
    int markedCount = 0;             // positions that carry a mark
    std::vector<int> suspectColumns; // 0-based, ascending, no repeats
    bool operator==(const IdentityField&) const = default;
};

// Keys in the order above; "suspectColumns" only when it is not empty.
Json fieldJson(const IdentityField& field);

} // namespace bubblescope::identity
