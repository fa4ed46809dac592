/*
 * Turns one stored sheet result into the values and maps that the detail screen's QML binds to.
 * Almost every getter starts by calling `current()`, which searches the store for `m_id`, and
 * returns an empty value when nothing matches, so no result is kept here between calls. The
 * wording, sizes and mark logic come from the rules namespaces; the methods mainly repackage their
 * structs as QVariant lists and maps. A new id emits `changed()`, as a change in the store does,
 * and QML then reads the properties again.
 */
#include "sheet_detail_presenter.h"

#include "identity_rules.h"
#include "image_inspector_rules.h"
#include "mark_sheet_rules.h"
#include "omr_domain/entities/omr_json.h"
#include "sheet_detail_rules.h"

#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {
// False for an empty path and for a folder, not just for a missing file. `inspector()` uses it
// directly and also hands it to `cornerButton` as the file test.
bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}
// A QVariant holding nullptr reaches QML as `null`, while a default-constructed QVariant would
// arrive as `undefined`.
QVariant nullVariant() {
    return QVariant::fromValue(nullptr);
}
} // namespace

SheetDetailPresenter::SheetDetailPresenter(QObject* parent) : StorePresenter(parent) {}

void SheetDetailPresenter::setResultId(const QString& id) {
    // Setting the same id again emits nothing, so bindings are not evaluated again for no reason.
    if (id == m_id) {
        return;
    }
    m_id = id;
    emit changed();
}

// Searches the results from the front and returns a copy of the first match, so callers hold no
// reference into the store's list. Empty without a store or when no result has the id.
std::optional<OmrSheetResult> SheetDetailPresenter::current() const {
    if (!m_store) {
        return std::nullopt;
    }
    for (const OmrSheetResult& r : m_store->results()) {
        if (r.id == m_id) {
            return r;
        }
    }
    return std::nullopt;
}

QString SheetDetailPresenter::studentName() const {
    const auto r = current();
    return r ? r->studentName : QString();
}

QString SheetDetailPresenter::summary() const {
    const auto r = current();
    return r ? SheetDetailRules::summaryLine(*r) : QString();
}

QString SheetDetailPresenter::engineNote() const {
    const auto r = current();
    return r ? r->engineNote : QString();
}

bool SheetDetailPresenter::engineRead() const {
    const auto r = current();
    return r && r->isEngineRead();
}

// Needs no result: the store is asked about the id itself, and without a store the answer is
// false.
bool SheetDetailPresenter::rescanning() const {
    return m_store && m_store->isRescanning(m_id);
}

QString SheetDetailPresenter::enginePillLabel(bool desktop) const {
    const auto r = current();
    return r ? SheetDetailRules::enginePillLabel(*r, desktop) : QString();
}

double SheetDetailPresenter::narrowImageHeight(double availableHeight) {
    return SheetDetailRules::narrowImageHeight(availableHeight);
}

// One map per chip, in the order the identity rules give them. An empty value is shown as "-" so
// that the chip still has something after its label.
QVariantList SheetDetailPresenter::identityChips() const {
    QVariantList list;
    const auto r = current();
    if (!r) {
        return list;
    }
    for (const IdentityRules::IdentityChip& chip : IdentityRules::chips(*r)) {
        list.append(QVariantMap{{"label", chip.label},
                                {"value", chip.value.isEmpty() ? QStringLiteral("-") : chip.value},
                                {"highlighted", chip.highlighted}});
    }
    return list;
}

// An absent `tcKimlikNo` becomes an empty string, so the editor gets text for all four fields. The
// whole map is empty when the result is not found.
QVariantMap SheetDetailPresenter::identityStart() const {
    const auto r = current();
    if (!r) {
        return {};
    }
    const IdentityRules::EditedSheetIdentity start = IdentityRules::editorStart(*r);
    return {{"studentNumber", start.studentNumber},
            {"studentName", start.studentName},
            {"booklet", start.booklet},
            {"tcKimlikNo", start.tcKimlikNo.value_or(QString())}};
}

// The template id and title written into the JSON are those of the store's active template at the
// time of the call, so the text can change when another template is selected. `dump(2)` indents by
// two spaces.
QString SheetDetailPresenter::markJson() const {
    const auto r = current();
    if (!r || !m_store) {
        return QString();
    }
    const ExamTemplate active = m_store->activeTemplate();
    return QString::fromStdString(r->toMarkJson(active.templateId, active.templateTitle).dump(2));
}

QString SheetDetailPresenter::imagePath() const {
    const auto r = current();
    return r ? r->imagePath : QString();
}

// Null means there is no result or that it has no corners stored; otherwise the numbers are copied
// in their stored order.
QVariant SheetDetailPresenter::paperCorners() const {
    const auto r = current();
    if (!r || !r->paperCorners) {
        return nullVariant();
    }
    QVariantList list;
    for (double d : *r->paperCorners) {
        list.append(d);
    }
    return list;
}

QVariantMap SheetDetailPresenter::markSheet(int sectionIndex, int filter) const {
    const auto r = current();
    if (!r) {
        return {};
    }
    // The number comes from QML, so it is held to the valid range before the cast: -1 is read as 0
    // and 7 as 4.
    const auto markFilter = static_cast<MarkSheetRules::MarkFilter>(std::clamp(filter, 0, 4));
    const MarkSheetRules::MarkSheetView view = MarkSheetRules::build(*r, sectionIndex, markFilter);

    QVariantList chips;
    for (const MarkSheetRules::SectionChip& chip : view.chips) {
        chips.append(QVariantMap{{"label", chip.label}, {"badge", chip.badge}, {"selected", chip.selected}});
    }
    QVariantList segments;
    const QStringList labels = MarkSheetRules::filterLabels(view);
    // The position in the label list is the value QML passes back as `filter`, so the labels must
    // stay in the order of `MarkFilter`.
    for (int i = 0; i < labels.size(); ++i) {
        segments.append(QVariantMap{{"value", i}, {"label", labels[i]}});
    }
    QVariantList rows;
    for (int q : view.shown) {
        // `q` comes from the filtered list but indexes the full choice list and is also the key of
        // the suspects, so a filtered row keeps its own question number.
        const Choice choice = view.choices[q];
        const auto strip = view.suspects.constFind(q);
        // `strip` may be dereferenced only when this is true. Rows that are not suspect get an
        // empty `listed` and an empty `kindLabel`.
        const bool suspect = strip != view.suspects.cend();
        QVariantList listed;
        if (suspect) {
            for (int c : strip->choices) {
                listed.append(c);
            }
        }
        rows.append(QVariantMap{{"question", q},
                                {"label", MarkSheetRules::questionLabel(q)},
                                {"choice", choice ? QVariant(*choice) : nullVariant()},
                                {"suspect", suspect},
                                {"kindLabel", suspect ? strip->kindLabel() : QString()},
                                {"listed", listed}});
    }
    return {{"hasSections", view.hasSections},
            {"chips", chips},
            {"currentIndex", view.currentIndex},
            {"sectionIndex", view.sectionIndexField ? QVariant(*view.sectionIndexField) : nullVariant()},
            {"segments", segments},
            {"rows", rows},
            {"letters", view.letters},
            {"emptyText", QStringLiteral("Bu filtrede soru yok")}};
}

bool SheetDetailPresenter::narrowInspectorHeader(double headerWidth) {
    return ImageInspectorRules::narrowHeader(headerWidth);
}

// Works out the layer first, then the path from that layer, then whether the file is there. The
// returned `layer` is the effective one, which may differ from the one asked for. `narrow` is
// passed on to the segment labels and returned unchanged.
QVariantMap SheetDetailPresenter::inspector(int layer, bool narrow) const {
    using namespace ImageInspectorRules;
    const auto r = current();
    if (!r) {
        return {};
    }
    // A number outside 0 to 2, such as the -1 for no choice, becomes nullopt and leaves the layer
    // to `effectiveLayer`. The check also keeps the cast within the three layers.
    const std::optional<SheetImageLayer> chosen =
        layer >= 0 && layer <= 2 ? std::optional<SheetImageLayer>(static_cast<SheetImageLayer>(layer)) : std::nullopt;
    const SheetImageLayer effective = effectiveLayer(*r, chosen);
    const QString path = ImageInspectorRules::imagePath(*r, effective);
    QVariantList segs;
    for (const LayerSegment& s : segments(*r, narrow)) {
        segs.append(QVariantMap{{"value", static_cast<int>(s.layer)}, {"label", s.label}, {"enabled", s.enabled}});
    }
    const CornerButton corner = cornerButton(*r, fileExists);
    return {{"layer", static_cast<int>(effective)},
            {"path", path},
            {"showImage", fileExists(path)},
            {"narrow", narrow},
            {"segments", segs},
            {"corner", QVariantMap{{"enabled", corner.enabled},
                                   {"manual", corner.manual},
                                   {"label", corner.label},
                                   {"tooltip", corner.tooltip}}}};
}
