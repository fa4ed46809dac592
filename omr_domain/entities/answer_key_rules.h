#pragma once
// An exam template built from a typed answer key. The exams screen's "Yeni Cevap Anahtarı" dialog
// and velumo-cli's ad-hoc exams (--key) both build theirs here, so a key typed in either gives the
// same exam:
//   the key is trimmed, upper-cased and stripped of everything but A-E; each letter becomes its
//   0-based choice, a letter beyond the number of choices becomes A; nothing left gives twenty A's;
//   id "tpl-" + milliseconds since the epoch; an empty title gives "Özel Sınav"; paper "A4 Pembe"
//   for Sekonic timing forms and "A5 Fotokopi" for the KTT families.

#include "omr_domain/entities/omr_entities.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct AdHocTemplateRequest {
    QString title;
    QString keyText;
    FormFamily formFamily = FormFamily::kttFiducial;
    // 3, 4 or 5.
    int choiceCount = 5;
    double wrongsPerPenalty = 4.0;
};

// The key as choices: "a b-xC" gives A, B, C; "ABCDE" with 3 choices gives A, B, C, A, A.
ChoiceList answerKeyFromText(const QString& keyText, int choiceCount);

ExamTemplate buildAdHocTemplate(const AdHocTemplateRequest& request, qint64 nowMsSinceEpoch);

// What the rules above quietly changed in the typed key, as Turkish sentences (none when the key
// was taken as typed): a key without any A-E letter, letters beyond the number of choices.
QStringList answerKeyNotes(const QString& keyText, int choiceCount);
