#include "sections_fixture.h"

#include <QCoreApplication>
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

namespace {
void registerSectionsFixture() {
    qmlRegisterSingletonType<SectionsFixture>("Velumo.Testing.Sections", 1, 0, "SectionsFixture",
                                              [](QQmlEngine*, QJSEngine*) -> QObject* { return new SectionsFixture; });
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(registerSectionsFixture)
