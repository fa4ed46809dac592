// Result editing and corner rescans of the store: every change builds a copy of the stored result
// and puts it at the same position.
#include "app/bootstrap/velumo_store.h"

#include <QPointer>

namespace {

// Resolving closes the strip; a blank choice keeps the strip's previous resolvedChoice.
QList<SuspectStrip> resolveStripsAt(const QList<SuspectStrip>& strips, int questionIndex, Choice choice) {
    QList<SuspectStrip> resolved;
    resolved.reserve(strips.size());
    for (const SuspectStrip& strip : strips) {
        // Several strips may name the same question and all of them are resolved; the others pass
        // through in their old order.
        resolved.append(strip.questionIndex == questionIndex ? strip.copyWith(choice) : strip);
    }
    return resolved;
}

// The list arrives by value, so the caller's own stays untouched. An index outside it returns the
// list as it came, which lets callers pass one without checking it first.
ChoiceList withChoice(ChoiceList choices, int index, Choice choice) {
    if (index >= 0 && index < choices.size()) {
        choices[index] = choice;
    }
    return choices;
}

} // namespace

VelumoStore::VelumoStore(VisionEngineResolver scannerResolver, QObject* parent) : VelumoStore(parent) {
    m_scanner = BatchFolderScannerSource(std::move(scannerResolver));
}

// Takes the one nearest the front when ids repeat. The position holds only until the list changes,
// since an added result shifts those behind it.
qsizetype VelumoStore::_indexOfResult(const QString& id) const {
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (m_results[i].id == id) {
            return i;
        }
    }
    return -1;
}

ExamTemplate VelumoStore::_buildEvalTemplate(const OmrSheetResult& result) const {
    // The key stored with the result is the one it was read against; the penalty is today's.
    ExamTemplate evaluation = activeTemplate();
    // A result with its own 20 answers, scored while a 30-question template with penalty 4.0 is
    // active, is evaluated over 20 questions with 4.0. The question count below follows the chosen
    // key so that the two agree.
    if (!result.answerKey.isEmpty()) {
        evaluation.answerKey = result.answerKey;
    }
    evaluation.questionCount = static_cast<int>(evaluation.answerKey.size());
    evaluation.choiceCount = result.choiceCount;
    return evaluation;
}

void VelumoStore::updateQuestionChoice(const QString& id, int questionIndex, Choice choiceIndex) {
    const qsizetype at = _indexOfResult(id);
    if (at < 0) {
        return;
    }
    const OmrSheetResult& result = m_results[at];
    const QList<SuspectStrip> strips = resolveStripsAt(result.suspectStrips, questionIndex, choiceIndex);
    const ChoiceList choices = withChoice(result.effectiveChoices(), questionIndex, choiceIndex);

    QList<OmrSectionResult> sections;
    sections.reserve(result.sections.size());
    // Sections lie end to end in the sheet-wide numbering. With two sections of 20, question 25
    // skips the first (0 to 19) and lands in the second at 25 - 20 = 5.
    int offset = 0;
    for (const OmrSectionResult& section : result.sections) {
        const int length = static_cast<int>(section.detectedChoices.size());
        const bool inside = offset <= questionIndex && questionIndex < offset + length;
        sections.append(inside ? section.copyWith(
                                     withChoice(section.detectedChoices, questionIndex - offset, choiceIndex))
                               : section);
        offset += length;
    }

    // A corrected answer is not what the webhook received: the result waits for the next sync.
    OmrSheetResult::Changes changes{
        .suspectStrips = strips, .synced = false, .sections = sections, .detectedChoices = choices};
    // Without choices there is nothing to score, so the counts are left out of the changes.
    if (!choices.isEmpty()) {
        const ScoringOutcome outcome = m_scoringPolicy.evaluate(choices, _buildEvalTemplate(result));
        changes.correctCount = outcome.correct;
        changes.wrongCount = outcome.wrong;
        changes.blankCount = outcome.blank;
        changes.netScore = outcome.net;
    }
    m_results[at] = result.copyWith(changes);
    _keepReplacedAt({at});
    emit changed();
}

void VelumoStore::updateSectionQuestionChoice(const QString& id, int sectionIndex, int questionIndex,
                                              Choice choiceIndex) {
    const qsizetype at = _indexOfResult(id);
    if (at < 0) {
        return;
    }
    const OmrSheetResult& result = m_results[at];
    QList<OmrSectionResult> sections;
    sections.reserve(result.sections.size());
    ChoiceList joined;
    // Sums the lengths of the sections ahead of the first match, to turn an index within the
    // section into the sheet-wide one the strips use. With sections of 20, 20 and 10, question 3
    // of the second becomes 20 + 3 = 23.
    int before = 0;
    bool matched = false;
    for (const OmrSectionResult& section : result.sections) {
        const bool target = section.sectionIndex == sectionIndex;
        if (!target && !matched) {
            before += static_cast<int>(section.detectedChoices.size());
        }
        matched = matched || target;
        sections.append(
            target ? section.copyWith(withChoice(section.detectedChoices, questionIndex, choiceIndex))
                   : section);
        joined += sections.last().detectedChoices;
    }
    // The sheet-wide list is rebuilt from the sections so that both agree; a sheet without
    // sections keeps its list.
    const ChoiceList choices = result.sections.isEmpty() ? result.detectedChoices : joined;
    const int sheetWideIndex = questionIndex + before;
    const QList<SuspectStrip> strips = resolveStripsAt(result.suspectStrips, sheetWideIndex, choiceIndex);

    m_results[at] = result.copyWith(
        {.suspectStrips = strips, .synced = false, .sections = sections, .detectedChoices = choices});
    _keepReplacedAt({at});
    emit changed();
}

void VelumoStore::updateSheetMetadata(const QString& id, const QString& studentNumber,
                                      const QString& studentName, const QString& booklet,
                                      const std::optional<QString>& tcKimlikNo) {
    const qsizetype at = _indexOfResult(id);
    if (at < 0) {
        return;
    }
    // None and an empty text differ here: none is passed on as none, while blanks are trimmed to
    // an empty value that still counts as given.
    std::optional<QString> trimmedTc;
    if (tcKimlikNo) {
        trimmedTc = tcKimlikNo->trimmed();
    }
    m_results[at] = m_results[at].copyWith({.studentNumber = studentNumber.trimmed(),
                                            .studentName = studentName.trimmed(),
                                            .booklet = booklet.trimmed(),
                                            .synced = false,
                                            .tcKimlikNo = trimmedTc});
    _keepReplacedAt({at});
    emit changed();
}

QCoro::Task<bool> VelumoStore::rescanWithCorners(QList<double> corners, QString id) {
    const qsizetype at = _indexOfResult(id);
    if (at < 0 || m_rescanningIds.contains(id)) {
        co_return false;
    }
    // A copy, not a reference, because the list may change while the coroutine waits. The
    // evaluation is fixed here too, so a template selected during the rescan does not affect it.
    const OmrSheetResult stored = m_results[at];
    const ExamTemplate evaluation = _buildEvalTemplate(stored);
    // Entered before the wait, so that a second call for the id is turned away by the check above.
    // The signal lets views show the running rescan.
    m_rescanningIds.insert(id);
    emit changed();

    BatchFolderScannerSource::RescanOutcome outcome;
    QPointer<VelumoStore> alive(this);
    try {
        outcome = co_await m_scanner.rescanReporting(corners, stored, evaluation);
    } catch (...) {
        // Malformed engine output is a failed rescan; the screen says so.
        outcome = {};
    }
    // The store may have been destroyed during the wait, and then no member may be touched.
    if (!alive) {
        co_return false;
    }
    const std::optional<OmrSheetResult>& reread = outcome.result;
    if (reread) {
        m_rescanFailures.remove(id);
    } else {
        m_rescanFailures.insert(id, outcome.failureMessage);
    }

    // The list may have changed while the engine ran: look the result up again by id.
    const qsizetype now = reread ? _indexOfResult(id) : -1;
    // Released on success and failure alike and before changed(), or the id would stay locked for
    // the rest of the run. The position is -1 both for a failed reading and for a result cleared
    // meanwhile.
    m_rescanningIds.remove(id);
    if (now < 0) {
        emit changed();
        co_return false;
    }
    m_results[now] = *reread;
    _keepReplacedAt({now});
    emit changed();
    co_return true;
}
