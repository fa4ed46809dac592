/*
 * Feeds the exams screen with filter segments and template cards, and carries out its actions on
 * the store. Cards are built afresh from the store at each read, and `changed()` tells QML when to
 * read them again. A layout file is picked and described first, then checked once more when
 * `createTemplate` builds the template and adds it to the store. The file question is answered
 * asynchronously, through a signal.
 */
#include "exams_controller.h"

#include "design_system/components/pill_tone.h"
#include "exam_filter_rules.h"
#include "layout_file_check.h"
#include "omr_domain/entities/answer_key_rules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QVariantMap>

using namespace velumo::exams;

namespace {
// `m_filter` is an index into this array, while `filters()` gives QML the enum values. The order
// must therefore match `ExamFilter`, or a segment would select the wrong entry.
constexpr ExamFilter kFilters[] = {ExamFilter::all, ExamFilter::sekonic, ExamFilter::ktt};
} // namespace

void ExamsController::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    // Only the connection made below is dropped; before the first store it is an empty handle and
    // this does nothing.
    disconnect(m_connection);
    m_store = store;
    if (store) {
        m_connection = connect(store, &VelumoStore::changed, this, &ExamsController::changed);
    }
    emit storeChanged();
    // The cards notify through `changed()` and not `storeChanged()`, so both signals are needed
    // for a new store to show.
    emit changed();
}

void ExamsController::setFilter(int filter) {
    // Out-of-range values are refused here, which lets `cards()` index `kFilters` without a check
    // of its own.
    if (filter == m_filter || filter < 0 || filter >= static_cast<int>(std::size(kFilters))) {
        return;
    }
    m_filter = filter;
    emit changed();
}

QVariantList ExamsController::filters() const {
    QVariantList out;
    for (const ExamFilter f : kFilters) {
        out.append(QVariantMap{{"value", static_cast<int>(f)}, {"label", examFilterLabel(f)}});
    }
    return out;
}

QVariantList ExamsController::cards() const {
    QVariantList out;
    if (!m_store) {
        return out;
    }
    const QString activeId = m_store->activeTemplateId();
    for (const ExamTemplate& t : filteredTemplates(m_store->templates(), kFilters[m_filter])) {
        const bool active = t.templateId == activeId;
        out.append(QVariantMap{{"templateId", t.templateId},
                               {"title", t.templateTitle},
                               {"pillLabel", t.formFamilyCardLabel()},
                               {"pillTone", static_cast<int>(active ? PillTone::ok : PillTone::info)},
                               {"active", active},
                               {"chips", cardChips(t, active)}});
    }
    return out;
}

QVariantList ExamsController::familyOptions() const {
    QVariantList out;
    for (const FormFamily f : formFamilyDialogOrder()) {
        out.append(QVariantMap{{"value", static_cast<int>(f)}, {"label", formFamilyDialogLabel(f)}});
    }
    return out;
}

QVariantList ExamsController::choiceOptions() const {
    return {QVariantMap{{"value", 3}, {"label", QStringLiteral("3 Şık (A-C)")}},
            QVariantMap{{"value", 4}, {"label", QStringLiteral("4 Şık (A-D)")}},
            QVariantMap{{"value", 5}, {"label", QStringLiteral("5 Şık (A-E)")}}};
}

int ExamsController::defaultFamily() const {
    return static_cast<int>(FormFamily::kttFiducial);
}

void ExamsController::select(const QString& templateId) {
    if (m_store) {
        m_store->selectTemplate(templateId);
    }
}

// Returns the new template's id, or an empty string when there is no store or the layout cannot be
// read; in both cases nothing is added.
QString ExamsController::createTemplate(const QString& title, const QString& keyText, int family,
                                        int choiceCount, const QString& layoutPath) {
    if (!m_store) {
        return {};
    }
    const QString layout = layoutPath.trimmed();
    // An empty path means an exam without a layout, yet the checker reports it as a problem, so it
    // has to be let through first.
    if (!layout.isEmpty() && !layoutFileProblem(layout).isEmpty()) {
        return {};
    }
    // The drop-downs offer only these; anything else falls back to the dialog's own start values.
    const bool knownFamily = family >= static_cast<int>(FormFamily::sekonicTiming) &&
                             family <= static_cast<int>(FormFamily::kttFiducial);
    const AdHocTemplateRequest request{
        .title = title,
        .keyText = keyText,
        .formFamily = knownFamily ? static_cast<FormFamily>(family) : FormFamily::kttFiducial,
        .choiceCount = choiceCount >= 3 && choiceCount <= 5 ? choiceCount : defaultChoiceCount(),
    };
    // An injected clock takes precedence, which makes the time given to the builder repeatable.
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    ExamTemplate made = buildAdHocTemplate(request, now);
    // The request has no layout field, so the path is set on the finished template, before it goes
    // to the store.
    made.layoutPath = layout;
    m_store->addTemplate(made);
    return made.templateId;
}

QVariantMap ExamsController::describeLayoutFile(const QString& path) {
    const LayoutFileCheck check = checkLayoutFile(path);
    return {{"path", path},
            {"name", layoutFileDisplayName(path)},
            {"problem", check.problem},
            {"questions", check.questions}};
}

// Counts the questions by parsing the typed text with the same choice count, then leaves the
// comparison to `layoutKeyMismatch`.
QString ExamsController::layoutKeyNote(int layoutQuestions, const QString& keyText, int choiceCount) {
    return layoutKeyMismatch(layoutQuestions, static_cast<int>(answerKeyFromText(keyText, choiceCount).size()));
}

void ExamsController::pickLayoutFile() {
    // The injected asker is held by a QPointer, so once it is destroyed the native one is used
    // again.
    LayoutFileAsker* asker = m_layoutAsker ? m_layoutAsker.data() : &m_nativeLayoutAsker;
    QPointer<ExamsController> self(this);
    QCoro::connect(asker->askLayoutFile(), this, [self](std::optional<QString> path) {
        // The answer comes later, when the controller may be gone or the user may have cancelled;
        // either way nothing is emitted.
        if (self && path) {
            emit self->layoutFileChosen(describeLayoutFile(*path));
        }
    });
}
