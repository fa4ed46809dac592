// A session written by one store comes back whole in the next: templates, the active template,
// the theme, the webhook address and every field of every result, in the same order.

#include "session_fixtures.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace session_test;

namespace {

// Reports success without sending anything, which lets a sync mark the results with no network.
class AcceptingConnector final : public IRemoteServiceConnector {
public:
    QCoro::Task<bool> sendResults(QList<OmrSheetResult>, ExamTemplate) override { co_return true; }
};

// The penalty varies so that two templates differ in more than their texts; layoutPath keeps its
// default.
ExamTemplate customTemplate(const QString& id, double penalty) {
    return ExamTemplate{.templateId = id,
                        .templateTitle = QStringLiteral("Deneme %1 — Çağrı").arg(id),
                        .formFamily = FormFamily::kttTiming,
                        .questionCount = 4,
                        .choiceCount = 4,
                        .paperLabel = QStringLiteral("A5 Mavi"),
                        .answerKey = {3, 2, 1, 0},
                        .wrongsPerPenalty = penalty};
}

// A file that can't be opened gives an empty array, not a failure.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the store's order, so comparing the list checks the order too.
QStringList templateIds(const VelumoStore& store) {
    QStringList ids;
    for (const ExamTemplate& t : store.templates()) {
        ids.append(t.templateId);
    }
    return ids;
}

} // namespace

TEST(SessionFirstStart, NoDatabaseGivesExactlyTheDefaults) {
    QTemporaryDir data;
    SessionOpening::Outcome outcome{};
    // The folder velumo does not exist yet; opening the session has to create it.
    auto kept = storeOn(data.filePath(QStringLiteral("velumo")), &outcome);
    // A store with no session attached serves as the reference, so the built-in templates are not
    // listed a second time here.
    const VelumoStore plain;

    EXPECT_EQ(outcome, SessionOpening::Outcome::opened);
    EXPECT_TRUE(kept->sessionKept());
    EXPECT_TRUE(kept->sessionNotice().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("velumo/session.sqlite"))));
    // Stops before the loop would index past the shorter list.
    ASSERT_EQ(kept->templates().size(), plain.templates().size());
    for (qsizetype i = 0; i < plain.templates().size(); ++i) {
        expectSameTemplate(kept->templates()[i], plain.templates()[i]);
    }
    EXPECT_EQ(kept->activeTemplateId(), QStringLiteral("fizik-ktt04"));
    EXPECT_EQ(kept->themeMode(), VelumoStore::ThemeMode::light);
    EXPECT_TRUE(kept->results().isEmpty());
    EXPECT_TRUE(kept->webhookUrl().isEmpty());
    EXPECT_TRUE(kept->webhookToken().isEmpty());
    EXPECT_FALSE(kept->webhookTokenPersistent());
    EXPECT_EQ(kept->averageProcessingMs(), 0);
}

TEST(SessionRoundTrip, EverythingKeptComesBackAfterARestart) {
    QTemporaryDir data;
    QList<OmrSheetResult> before;
    {
        auto store = storeOn(data.path());
        // The factory ignores the address and the token and always hands out the accepting
        // connector.
        store->setWebhookConnectorFactory(
            [](const QString&, const QString&) { return std::make_unique<AcceptingConnector>(); });
        store->addTemplate(customTemplate(QStringLiteral("ozel-1"), 3.0));
        store->addTemplate(customTemplate(QStringLiteral("ozel-2"), 0.0));
        store->selectTemplate(QStringLiteral("ozel-1"));
        store->setThemeMode(VelumoStore::ThemeMode::followSystem);
        store->addResult(fullResult(QStringLiteral("r0"), 0));
        store->addResults({fullResult(QStringLiteral("r1"), 1), fullResult(QStringLiteral("r2"), 2),
                           fullResult(QStringLiteral("r3"), 3)});
        EXPECT_TRUE(test_support::awaitTask(store->syncToWebhook()) == false); // no address yet
        // The blanks check that the address is trimmed: it is expected without them after the
        // restart.
        store->updateWebhook(QStringLiteral("  https://okul.example/hook  "),
                             QStringLiteral("  gizli-anahtar-42  "));
        EXPECT_TRUE(test_support::awaitTask(store->syncToWebhook()));
        // Added after the sync, so it is the one result that the sync has not seen.
        store->addResult(fullResult(QStringLiteral("r4"), 4));
        store->updateQuestionChoice(QStringLiteral("r1"), 6, std::nullopt);
        // The 2 is the sectionIndex of the second section in fullResult, not its position, which
        // is 1.
        store->updateSectionQuestionChoice(QStringLiteral("r2"), 2, 1, 0);
        store->updateSheetMetadata(QStringLiteral("r3"), QStringLiteral(" 2044 "), QStringLiteral("Ömer"),
                                   QStringLiteral(" C "), QStringLiteral(""));
        EXPECT_TRUE(store->sessionNotice().isEmpty()) << store->sessionNotice().toStdString();
        before = store->results();
    }

    // The first store is gone by now, so all that follows was read from the folder.
    auto again = storeOn(data.path());
    // The latest template comes first, ahead of the built-in ones.
    EXPECT_EQ(templateIds(*again),
              (QStringList{"ozel-2", "ozel-1", "tyt-sr1800", "fizik-ktt04", "lgs-omr97"}));
    expectSameTemplate(again->templates()[0], customTemplate(QStringLiteral("ozel-2"), 0.0));
    expectSameTemplate(again->templates()[1], customTemplate(QStringLiteral("ozel-1"), 3.0));
    EXPECT_EQ(again->activeTemplateId(), QStringLiteral("ozel-1"));
    EXPECT_EQ(again->themeMode(), VelumoStore::ThemeMode::followSystem);
    EXPECT_EQ(again->webhookUrl(), QStringLiteral("https://okul.example/hook"));
    // Without a key store the token lived for the run only.
    EXPECT_TRUE(again->webhookToken().isEmpty());

    ASSERT_EQ(before.size(), 5);
    // r0 went in first, the batch r1, r2, r3 went before it and r4 before those, which gives r4,
    // r1, r2, r3, r0. So index 1 is r1 and index 3 is r3.
    EXPECT_EQ(before[1].id, QStringLiteral("r1"));
    // Marked by the sync and left alone; a choice edit and an identity edit both clear it (the
    // corrected result goes out again with the next sync).
    const auto syncedOf = [&before](const QString& id) {
        for (const OmrSheetResult& r : before) {
            if (r.id == id) {
                return r.synced;
            }
        }
        // ADD_FAILURE works in a lambda that returns a value, where ASSERT does not, and keeps an
        // unknown id from passing as a result that is merely not synced.
        ADD_FAILURE() << "no result " << id.toStdString();
        return false;
    };
    // fullResult sets synced for odd n only, so r0 started as false and the sync made it true. r1
    // and r3 started as true, so their false can only come from the edits.
    EXPECT_TRUE(syncedOf(QStringLiteral("r0")));
    EXPECT_FALSE(before[1].synced);
    EXPECT_FALSE(before[3].synced);
    // The edit passed an empty text, which replaced the fixture's 12345678903.
    EXPECT_EQ(before[3].tcKimlikNo, QString());
    expectSameResults(again->results(), before);
}

TEST(SessionRoundTrip, TheTokenIsNeverWrittenIntoTheDatabase) {
    QTemporaryDir data;
    const QByteArray token = "gizli-anahtar-ZX81";
    {
        auto store = storeOn(data.path());
        store->updateWebhook(QStringLiteral("https://x.example"), QString::fromLatin1(token));
        // Shows that the store did take the token, without which its absence from the files would
        // prove nothing.
        EXPECT_EQ(store->webhookToken(), QString::fromLatin1(token));
        EXPECT_FALSE(store->webhookTokenPersistent());
        // The file and its write-ahead log while the program still runs, then after it closed.
        for (const QString& name : QDir(data.path()).entryList(QDir::Files)) {
            EXPECT_FALSE(fileBytes(data.filePath(name)).contains(token)) << name.toStdString();
        }
    }
    // Closing may carry the log's content over into the database file, so the files are read a
    // second time.
    for (const QString& name : QDir(data.path()).entryList(QDir::Files)) {
        EXPECT_FALSE(fileBytes(data.filePath(name)).contains(token)) << name.toStdString();
    }
}

TEST(SessionRoundTrip, AttachingNotifiesOnceAndChangesStillNotifyOnce) {
    QTemporaryDir data;
    // The temporary store is destroyed at the end of this statement, so the database is closed
    // before the next store opens it.
    storeOn(data.path())->addResult(fullResult(QStringLiteral("r0")));

    // Not storeOn, which returns a store already started: the spy has to be connected before the
    // session is attached.
    VelumoStore store;
    QSignalSpy spy(&store, &VelumoStore::changed);
    velumo::session::startSession(store, data.path(), {}, nullptr);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store.results().size(), 1);
    store.addResults({fullResult(QStringLiteral("r1")), fullResult(QStringLiteral("r2"))});
    store.addResults({});
    store.selectTemplate(store.activeTemplateId());
    // One signal from attaching and one from the batch of two. The empty batch and selecting the
    // template that is already active add none.
    EXPECT_EQ(spy.count(), 2);
}

TEST(SessionClear, EmptiesTheResultsAndTheirImagesButKeepsTemplatesAndSettings) {
    QTemporaryDir data;
    QTemporaryDir cache;
    QFile flat(cache.filePath(QStringLiteral("mob_flat_1.jpg")));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write("jpeg");
    flat.close();
    {
        auto store = storeOn(data.path());
        store->addTemplate(customTemplate(QStringLiteral("ozel-1"), 4.0));
        store->setThemeMode(VelumoStore::ThemeMode::dark);
        OmrSheetResult r = fullResult(QStringLiteral("r0"));
        r.flatImagePath = flat.fileName();
        store->addResult(r);
        // One file only: the fixture's photo path names no existing file and its overlay is unset,
        // so the flat image is all there is to take in.
        ASSERT_EQ(QDir(data.filePath(QStringLiteral("images"))).entryList(QDir::Files).size(), 1);
        // An image of a session that was set aside is not this session's to delete.
        QFile other(data.filePath(QStringLiteral("images/eski_oturum.jpg")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("jpeg");
        other.close();
        // Connected after the result was added, so it counts the clearing alone.
        QSignalSpy spy(store.get(), &VelumoStore::changed);
        store->clearResults();
        // Clearing an empty list changes nothing and must not notify.
        store->clearResults();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(store->results().isEmpty());
    }
    auto again = storeOn(data.path());
    EXPECT_TRUE(again->results().isEmpty());
    EXPECT_EQ(again->templates().first().templateId, QStringLiteral("ozel-1"));
    EXPECT_EQ(again->themeMode(), VelumoStore::ThemeMode::dark);
    // The session's own image is deleted and the foreign one remains, so clearing goes by the
    // results' paths and does not empty the folder.
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("images"))).entryList(QDir::Files),
              QStringList{QStringLiteral("eski_oturum.jpg")});
}
