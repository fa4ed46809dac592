#pragma once
// What the sheet detail screen and its panes show of one result, looked up by id in the store at
// every change: the title and summary, the engine pill, the identity chips, the mark view, the image
// pane and the JSON text. `found` is false once the id is not (or no longer) in the store.

#include "store_presenter.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class SheetDetailPresenter : public StorePresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString resultId READ resultId WRITE setResultId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString studentName READ studentName NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString engineNote READ engineNote NOTIFY changed)
    Q_PROPERTY(bool engineRead READ engineRead NOTIFY changed)
    Q_PROPERTY(bool rescanning READ rescanning NOTIFY changed)
    Q_PROPERTY(QVariantList identityChips READ identityChips NOTIFY changed)
    // The editor's four starting texts: studentNumber, studentName, booklet, tcKimlikNo.
    Q_PROPERTY(QVariantMap identityStart READ identityStart NOTIFY changed)
    Q_PROPERTY(QString markJson READ markJson NOTIFY changed)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY changed)
    // The stored flat corner list, or null.
    Q_PROPERTY(QVariant paperCorners READ paperCorners NOTIFY changed)

public:
    explicit SheetDetailPresenter(QObject* parent = nullptr);

    QString resultId() const { return m_id; }
    void setResultId(const QString& id);

    bool found() const { return current().has_value(); }
    QString studentName() const;
    QString summary() const;
    QString engineNote() const;
    bool engineRead() const;
    bool rescanning() const;
    QVariantList identityChips() const;
    QVariantMap identityStart() const;
    QString markJson() const;
    QString imagePath() const;
    QVariant paperCorners() const;

    Q_INVOKABLE QString enginePillLabel(bool desktop) const;
    Q_INVOKABLE static double narrowImageHeight(double availableHeight);

    // The mark view for a requested section and filter (0 all … 4 suspect): hasSections, chips
    // (label, badge, selected), currentIndex, sectionIndex (null without sections), segments, rows
    // (question, label, choice or null, suspect, kindLabel, listed), letters, emptyText.
    Q_INVOKABLE QVariantMap markSheet(int sectionIndex, int filter) const;
    // The image pane for a chosen layer (-1 none; 0 flat, 1 overlay, 2 original) and header width:
    // layer, path, showImage, narrow, segments, corner (enabled, manual, label, tooltip).
    // Whether a header this wide takes the short labels; the screen asks again only when that flips.
    Q_INVOKABLE static bool narrowInspectorHeader(double headerWidth);
    Q_INVOKABLE QVariantMap inspector(int layer, bool narrowHeader) const;

private:
    std::optional<OmrSheetResult> current() const;

    QString m_id;
};
