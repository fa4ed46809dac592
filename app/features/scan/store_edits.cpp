/*
 * Passes result edits from QML to the store, turning QML's plain values into the store's types on
 * the way. Without a store the edits do nothing, while a rescan still answers with a signal.
 */
#include "store_edits.h"

namespace {
// Any negative number becomes the empty Choice, so -1 gives blank and 0 stays a real choice.
Choice choiceOf(int choice) {
    return choice < 0 ? Choice() : Choice(choice);
}
} // namespace

void StoreEdits::updateQuestionChoice(const QString& id, int questionIndex, int choice) {
    if (m_store) {
        m_store->updateQuestionChoice(id, questionIndex, choiceOf(choice));
    }
}

void StoreEdits::updateSectionQuestionChoice(const QString& id, int sectionIndex, int questionIndex, int choice) {
    if (m_store) {
        m_store->updateSectionQuestionChoice(id, sectionIndex, questionIndex, choiceOf(choice));
    }
}

void StoreEdits::updateSheetMetadata(const QString& id, const QString& studentNumber, const QString& studentName,
                                     const QString& booklet, const QString& tcKimlikNo) {
    if (m_store) {
        m_store->updateSheetMetadata(id, studentNumber, studentName, booklet,
                                     tcKimlikNo.isEmpty() ? std::nullopt : std::optional<QString>(tcKimlikNo));
    }
}

void StoreEdits::rescanWithCorners(const QVariantList& corners, const QString& id) {
    if (!m_store) {
        // Answers at once, so a screen waiting for the outcome is not left hanging.
        emit rescanFinished(id, false);
        return;
    }
    QList<double> numbers;
    for (const QVariant& v : corners) {
        numbers << v.toDouble();
    }
    // The lambda captures nothing and takes parameters, since these live in the coroutine's frame
    // while captures would go with the temporary lambda.
    [](QPointer<StoreEdits> self, QPointer<VelumoStore> store, QList<double> numbers, QString id) -> QCoro::Task<void> {
        QCoro::Task<bool> rescanning = store->rescanWithCorners(numbers, id);
        const bool replaced = co_await rescanning;
        // This object may have been destroyed during the rescan; the QPointer is null then.
        if (self) {
            emit self->rescanFinished(id, replaced);
        }
    }(QPointer<StoreEdits>(this), m_store, numbers, id);
}
