/*
 * Carries a sheet's identity between the result, the chips and the editor's texts. The editor's
 * opening and saving steps mirror each other: a booklet of "-" opens as empty text, and empty text
 * is saved as "-" again.
 */
#include "identity_rules.h"

#include <algorithm>

namespace IdentityRules {

bool hasField(const OmrSheetResult& r, const QString& kind) {
    return std::any_of(r.detectedFields.cbegin(), r.detectedFields.cend(),
                       [&](const OmrDetectedField& f) { return f.kind == kind && !f.value.isEmpty(); });
}

QList<IdentityChip> chips(const OmrSheetResult& r) {
    QList<IdentityChip> list{
        {QStringLiteral("Öğrenci No"), r.studentNumber, hasField(r, QStringLiteral("studentNumber"))},
        {QStringLiteral("Ad Soyad"), r.studentName, hasField(r, QStringLiteral("studentName"))},
        {QStringLiteral("Kitapçık"), r.booklet, hasField(r, QStringLiteral("booklet"))},
    };
    // The first three chips are present even with empty values; only this one depends on having a
    // number.
    if (r.tcKimlikNo && !r.tcKimlikNo->isEmpty()) {
        list.append({QStringLiteral("T.C. Kimlik"), *r.tcKimlikNo, hasField(r, QStringLiteral("tcKimlikNo"))});
    }
    return list;
}

EditedSheetIdentity editorStart(const OmrSheetResult& r) {
    // A missing number opens as empty text, so the optional returned here is always set, unlike
    // the one from edited.
    return {r.studentNumber, r.studentName, r.booklet == QStringLiteral("-") ? QString() : r.booklet,
            r.tcKimlikNo.value_or(QString())};
}

EditedSheetIdentity edited(const QString& number, const QString& name, const QString& booklet, const QString& tc) {
    const QString b = booklet.trimmed().toUpper();
    const QString t = tc.trimmed();
    return {number.trimmed(), name.trimmed(), b.isEmpty() ? QStringLiteral("-") : b,
            t.isEmpty() ? std::nullopt : std::optional<QString>(t)};
}

} // namespace IdentityRules
