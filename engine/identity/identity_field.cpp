/*
 * Turns an identity field into the JSON object the application reads, with fixed words for the
 * kind. The label is copied from the field, so it must have been filled in beforehand, as the
 * decoders do through kindLabel.
 */
#include "identity/identity_field.h"

namespace bubblescope::identity {

const char* kindWord(IdentityKind kind) {
    switch (kind) {
    case IdentityKind::studentNumber:
        return "studentNumber";
    case IdentityKind::studentName:
        return "studentName";
    case IdentityKind::booklet:
        return "booklet";
    case IdentityKind::tcKimlikNo:
        return "tcKimlikNo";
    }
    // Reached only by a value outside the enumerators; kindLabel falls back to the same kind, so
    // word and label still agree.
    return "studentNumber";
}

const char* kindLabel(IdentityKind kind) {
    switch (kind) {
    case IdentityKind::studentNumber:
        return "Öğrenci No";
    case IdentityKind::studentName:
        return "Ad Soyad";
    case IdentityKind::booklet:
        return "Kitapçık";
    case IdentityKind::tcKimlikNo:
        return "T.C. Kimlik No";
    }
    return "Öğrenci No";
}

Json fieldJson(const IdentityField& field) {
    Json out;
    out["kind"] = kindWord(field.kind);
    out["label"] = field.label;
    out["value"] = field.value;
    out["columns"] = field.columns;
    out["rows"] = field.rows;
    out["markedCount"] = field.markedCount;
    // A missing key means no doubtful column, so readers must not expect an empty array.
    if (!field.suspectColumns.empty()) {
        out["suspectColumns"] = field.suspectColumns;
    }
    return out;
}

} // namespace bubblescope::identity
