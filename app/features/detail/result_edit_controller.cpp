/*
 * Passes edits from the review screens to the store and reports the outcome of slower work through
 * signals. Choices and identity go straight to the store, while re-reading and saving start a task
 * and answer from its callback. The store is held by a guarded pointer that turns null when the
 * store is destroyed, so the editing calls test it first. The callbacks also guard the controller
 * itself, which may be gone before the task ends.
 */
#include "result_edit_controller.h"

#include "omr_data/exporters/export_file_writer.h"

#include "identity_rules.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>

namespace {
// Choice 0 is a real answer, so null, invalid and non-numeric values give none and are not read as
// 0.
Choice choiceOf(const QVariant& value) {
    bool ok = false;
    const int choice = value.toInt(&ok);
    if (!value.isValid() || value.isNull() || !ok) {
        return std::nullopt;
    }
    return choice;
}

// Null gives an empty list, which rescan takes as a request without corners.
QList<double> cornersOf(const QVariant& value) {
    QList<double> list;
    if (!value.isValid() || value.isNull()) {
        return list;
    }
    for (const QVariant& v : value.toList()) {
        list.append(v.toDouble());
    }
    return list;
}
// The engine's sentence when it explained the failure, else the general one.
QString rescanFailureText(const QString& engineSentence) {
    return engineSentence.isEmpty() ? QStringLiteral("Yeniden okuma başarısız oldu") : engineSentence;
}

} // namespace

ResultEditController::ResultEditController(QObject* parent)
    : QObject(parent), m_asker(new NativeSavePathAsker(this)) {}

void ResultEditController::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    m_store = store;
    emit storeChanged();
}

void ResultEditController::setSavePathAsker(SavePathAsker* asker) {
    if (!asker) {
        return;
    }
    // Reparenting makes the controller delete the asker along with itself. Null was turned away
    // above, so saveJson can use m_asker without a test.
    asker->setParent(this);
    m_asker = asker;
}

void ResultEditController::setChoice(const QString& id, const QVariant& sectionIndex, int questionIndex,
                                     const QVariant& choiceIndex) {
    if (!m_store) {
        return;
    }
    const Choice choice = choiceOf(choiceIndex);
    if (sectionIndex.isNull() || !sectionIndex.isValid()) {
        m_store->updateQuestionChoice(id, questionIndex, choice);
        return;
    }
    // A question of a section is changed as the sheet-wide question it is: that operation also
    // re-scores the sheet, where the section operation would leave its correct, wrong and net figures
    // from before the edit (and the export would show a score that no longer matches the answers).
    if (const auto sheetWide = sheetWideIndex(id, sectionIndex.toInt(), questionIndex)) {
        m_store->updateQuestionChoice(id, *sheetWide, choice);
    } else {
        m_store->updateSectionQuestionChoice(id, sectionIndex.toInt(), questionIndex, choice);
    }
}

// Adds up the lengths of the sections before the wanted one: with 20 choices in the first section,
// question 3 of the second is 23. The section is matched by its sectionIndex field, not by its
// place in the list. The store must be set, which setChoice has checked.
std::optional<int> ResultEditController::sheetWideIndex(const QString& id, int sectionIndex, int questionIndex) const {
    for (const OmrSheetResult& r : m_store->results()) {
        if (r.id != id) {
            continue;
        }
        int offset = 0;
        for (const OmrSectionResult& section : r.sections) {
            const int length = static_cast<int>(section.detectedChoices.size());
            if (section.sectionIndex == sectionIndex) {
                // Without this test, question 20 of a 20-question section would land on the first
                // question of the next one.
                if (questionIndex < 0 || questionIndex >= length) {
                    return std::nullopt;
                }
                return offset + questionIndex;
            }
            offset += length;
        }
    }
    return std::nullopt;
}

QVariantMap ResultEditController::editedIdentity(const QString& number, const QString& name, const QString& booklet,
                                                 const QString& tc) {
    const IdentityRules::EditedSheetIdentity e = IdentityRules::edited(number, name, booklet, tc);
    // A missing number goes to QML as an explicit null, which updateIdentity turns back into none.
    return {{"studentNumber", e.studentNumber},
            {"studentName", e.studentName},
            {"booklet", e.booklet},
            {"tcKimlikNo", e.tcKimlikNo ? QVariant(*e.tcKimlikNo) : QVariant::fromValue(nullptr)}};
}

void ResultEditController::updateIdentity(const QString& id, const QVariantMap& edited) {
    if (!m_store) {
        return;
    }
    const QVariant tc = edited.value(QStringLiteral("tcKimlikNo"));
    const bool hasTc = tc.isValid() && !tc.isNull() && !tc.toString().isEmpty();
    m_store->updateSheetMetadata(id, edited.value(QStringLiteral("studentNumber")).toString(),
                                 edited.value(QStringLiteral("studentName")).toString(),
                                 edited.value(QStringLiteral("booklet")).toString(),
                                 hasTc ? std::optional<QString>(tc.toString()) : std::nullopt);
}

void ResultEditController::rescan(const QString& id, const QVariant& corners) {
    if (!m_store) {
        // Without a store the signal is emitted before this call returns, so a listener must be
        // connected beforehand.
        emit rescanFinished(id, false, !corners.isNull(), rescanFailureText({}));
        return;
    }
    const QList<double> flat = cornersOf(corners);
    const bool withCorners = !flat.isEmpty();
    QPointer<ResultEditController> self(this);
    auto task = m_store->rescanWithCorners(flat, id);
    // The id is captured by value, because the caller's reference may not outlive the re-read. The
    // store is tested again inside, as it can disappear while the task runs; the failure text is
    // then the general one.
    QCoro::connect(std::move(task), this, [self, id, withCorners](bool ok) {
        if (self) {
            const QString failure =
                ok ? QString() : rescanFailureText(self->m_store ? self->m_store->rescanFailure(id) : QString());
            emit self->rescanFinished(id, ok, withCorners, failure);
        }
    });
}

void ResultEditController::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    emit copied();
}

void ResultEditController::saveJson(const QString& text, const QString& studentName) {
    if (!m_asker->available()) {
        emit saveFailed(QStringLiteral("Kaydetme penceresi açılamadı"));
        return;
    }
    // The text is encoded up front and the bytes are copied into the callback, so saving does not
    // depend on the caller's string while the dialog is open.
    const QByteArray bytes = text.toUtf8();
    QPointer<ResultEditController> self(this);
    auto task = m_asker->askSavePath(QStringLiteral("omr_") + studentName, QStringLiteral("json"));
    QCoro::connect(std::move(task), this, [self, bytes](std::optional<QString> path) {
        if (!self || !path) {
            return;  // cancelled: nothing to say
        }
        // Every write checked before the rename over the target: a full disk keeps the old file.
        if (const std::optional<QString> failure = writeFileReplacing(*path, bytes)) {
            emit self->saveFailed(*failure);
            return;
        }
        emit self->saved(*path);
    });
}
