#pragma once
// The identity strip's chips and the identity editor's fields: which chips show, which are
// highlighted as read from the form, what the editor opens with and what saving hands back.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>
#include <optional>

namespace IdentityRules {

struct IdentityChip {
    QString label;
    // The value as stored; the chip shows "-" for an empty one.
    QString value;
    bool highlighted = false;
};

// A detected field of exactly this kind with a non-empty value.
bool hasField(const OmrSheetResult& result, const QString& kind);
// "Öğrenci No", "Ad Soyad", "Kitapçık" and, with a non-empty number, "T.C. Kimlik".
QList<IdentityChip> chips(const OmrSheetResult& result);

struct EditedSheetIdentity {
    QString studentNumber;
    QString studentName;
    QString booklet;
    std::optional<QString> tcKimlikNo;
};

// The four field texts the editor opens with (a booklet of "-" opens empty).
EditedSheetIdentity editorStart(const OmrSheetResult& result);
// Trimmed; the booklet also upper-cased ("-" when empty); an empty T.C. number is none.
EditedSheetIdentity edited(const QString& number, const QString& name, const QString& booklet, const QString& tc);

} // namespace IdentityRules
