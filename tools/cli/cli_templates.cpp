/*
 * Settles the exam template for a command and prints the table of available ones. A typed answer
 * key builds a template on the spot; otherwise an id, given or default, is looked up in the list.
 * Either way the caller gets its own copy, with the layout path from the options applied to it.
 */
#include "tools/cli/cli_templates.h"

#include "omr_domain/entities/answer_key_rules.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

QString idList(const QList<ExamTemplate>& templates) {
    QStringList ids;
    for (const ExamTemplate& t : templates) {
        ids.append(t.templateId);
    }
    return ids.join(QStringLiteral(", "));
}

} // namespace

std::variant<CliTemplateChoice, CliArgumentError> chooseCliTemplate(const CliOptions& options,
                                                                    const QList<ExamTemplate>& templates,
                                                                    const QString& defaultTemplateId,
                                                                    qint64 nowMsSinceEpoch) {
    // A typed key comes first; a template id in the options is then not looked at.
    if (options.answerKey) {
        const CliAnswerKey& key = *options.answerKey;
        const AdHocTemplateRequest request{.title = key.title,
                                           .keyText = key.keyText,
                                           .choiceCount = key.choiceCount,
                                           .wrongsPerPenalty = key.wrongsPerPenalty};
        ExamTemplate adHoc = buildAdHocTemplate(request, nowMsSinceEpoch);
        adHoc.layoutPath = options.layoutPath.value_or(QString());
        return CliTemplateChoice{adHoc, answerKeyNotes(key.keyText, key.choiceCount)};
    }
    const QString wanted = options.templateId.value_or(defaultTemplateId);
    for (const ExamTemplate& t : templates) {
        if (t.templateId == wanted) {
            // Copied before the layout path is replaced, so the caller's list stays as it was.
            // Without that option the template keeps its own path.
            ExamTemplate chosen = t;
            if (options.layoutPath) {
                chosen.layoutPath = *options.layoutPath;
            }
            return CliTemplateChoice{chosen, {}};
        }
    }
    // Also reached when the default id is not in the list. The message names the ids that would
    // work.
    return CliArgumentError{
        QStringLiteral("Bilinmeyen şablon: \"%1\" (hazır şablonlar: %2).").arg(wanted, idList(templates))};
}

QString templatesListing(const QList<ExamTemplate>& templates, const QString& defaultTemplateId) {
    // A first pass finds the longest id so that the columns line up: with ids of 3 and 5
    // characters, the shorter is padded to 5.
    qsizetype idWidth = 0;
    for (const ExamTemplate& t : templates) {
        idWidth = std::max(idWidth, t.templateId.size());
    }
    QString text;
    for (const ExamTemplate& t : templates) {
        const QString marker = t.templateId == defaultTemplateId ? QStringLiteral("*") : QStringLiteral(" ");
        // The question count is right-aligned to three places. The 'g' form drops needless zeros
        // from the penalty, so 4.0 prints as 4 and 2.5 as 2.5.
        text += QStringLiteral("%1 %2  %3 Soru · %4 Şık · %5 yanlış 1 doğruyu götürür · %6 · %7\n")
                    .arg(marker, t.templateId.leftJustified(idWidth))
                    .arg(t.questionCount, 3)
                    .arg(t.choiceCount)
                    .arg(QLocale::c().toString(t.wrongsPerPenalty, 'g', 6), t.formFamilyCardLabel(),
                         t.templateTitle);
    }
    text += QStringLiteral("(* varsayılan şablon)\n");
    return text;
}
