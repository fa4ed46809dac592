#include "sections_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>

void SectionsFixture::addResults(VelumoStore* store, int count, int suspects, const QStringList& names,
                                 int syncedEvery) const {
    for (int i = 0; i < count; ++i) {
        ChoiceList choices;
        for (int q = 0; q < 10; ++q) {
            choices.append(q < i % 10 ? Choice(q % 5) : Choice());
        }
        store->addResult(OmrSheetResult{
            .id = QStringLiteral("r%1").arg(i),
            .studentNumber = i >= count - suspects ? QString() : QStringLiteral("10%1").arg(i),
            .studentName = i < names.size() ? names.at(i) : QStringLiteral("Öğrenci %1").arg(i),
            .booklet = QStringLiteral("A"),
            .processingMs = 100 + 10 * i,
            .synced = syncedEvery > 0 && i % syncedEvery == 0,
            .detectedChoices = choices,
            .choiceCount = 5,
        });
    }
}

QString SectionsFixture::writeTextFile(const QString& name, const QString& text) {
    const QString path = QDir(m_dir.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        return {};
    }
    return path;
}

namespace {
void registerSectionsFixture() {
    qmlRegisterSingletonType<SectionsFixture>("Velumo.Testing.Sections", 1, 0, "SectionsFixture",
                                              [](QQmlEngine*, QJSEngine*) -> QObject* { return new SectionsFixture; });
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(registerSectionsFixture)
