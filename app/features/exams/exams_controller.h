#pragma once

#include "app/bootstrap/velumo_store.h"
#include "layout_file_asker.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The exams screen's state and actions: the filter it shows, the cards of the templates that pass it,
// choosing the active template and adding one made from a typed key.
//
// cards: { templateId, title, pillLabel, pillTone, active, chips } per template, in the store's order.
// filters: { value, label } per segment; familyOptions and choiceOptions: { value, label } for the
// creation dialog's drop-downs, in their order. A layout file for the dialog is described as
// { path, name, problem }: the path, its file name, and the Turkish sentence when the engine could not
// read it as a form layout (empty when it can).
class ExamsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // 0 "Tümü", 1 "Sekonic", 2 "KTT"; starts at "Tümü".
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList familyOptions READ familyOptions CONSTANT)
    Q_PROPERTY(QVariantList choiceOptions READ choiceOptions CONSTANT)
    // The dialog's starting values.
    Q_PROPERTY(int defaultFamily READ defaultFamily CONSTANT)
    Q_PROPERTY(int defaultChoiceCount READ defaultChoiceCount CONSTANT)

public:
    using QObject::QObject;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    int filter() const { return m_filter; }
    void setFilter(int filter);
    QVariantList filters() const;
    QVariantList cards() const;
    QVariantList familyOptions() const;
    QVariantList choiceOptions() const;
    int defaultFamily() const;
    int defaultChoiceCount() const { return 5; }

    // Makes the template active (the store notifies only when it was not).
    Q_INVOKABLE void select(const QString& templateId);
    // Builds the template from the dialog's fields by the answer-key rules, puts it first in the store
    // (active) and returns its id. `family` is a FormFamily value, `choiceCount` 3, 4 or 5.
    // `layoutPath`: the form layout file the engine reads the exam's sheets with (empty: none). A file
    // that is no readable layout is not stored (the dialog has already said why).
    Q_INVOKABLE QString createTemplate(const QString& title, const QString& keyText, int family,
                                       int choiceCount, const QString& layoutPath = QString());

    // { path, name, problem, questions } of a layout file, checked now (questions: how many it
    // prints, -1 when it is no layout).
    Q_INVOKABLE static QVariantMap describeLayoutFile(const QString& path);
    // The warning the dialog shows under a readable layout when the typed key (read by the
    // answer-key rules with `choiceCount`) asks more questions than it prints; empty otherwise.
    Q_INVOKABLE static QString layoutKeyNote(int layoutQuestions, const QString& keyText, int choiceCount);
    // Asks for a layout file; emits layoutFileChosen with its description, nothing when cancelled.
    Q_INVOKABLE void pickLayoutFile();
    // Tests answer the file dialog themselves; the controller does not take ownership.
    void setLayoutFileAsker(LayoutFileAsker* asker) { m_layoutAsker = asker; }

    // The clock for template ids (milliseconds since the epoch); tests fix it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void storeChanged();
    void changed();
    void layoutFileChosen(const QVariantMap& description);

private:
    QPointer<VelumoStore> m_store;
    QMetaObject::Connection m_connection;
    int m_filter = 0;
    std::function<qint64()> m_clock;
    NativeLayoutFileAsker m_nativeLayoutAsker;
    QPointer<LayoutFileAsker> m_layoutAsker;
};
