/*
 * Checks what VelumoStore::syncToWebhook returns and which results end up flagged as synced: with
 * nothing to send, after a refusal, after an acceptance, and when results change mid-request. The
 * first two tests put a counting connector in through the factory, while the later ones set no
 * factory and talk to a local HTTP server given 200 or 500. QCoro::waitFor spins an event loop
 * until the task ends, so the server's callback can alter the store while the sync is still
 * suspended.
 */
#include "app/bootstrap/velumo_store.h"
#include "local_http_server.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

OmrSheetResult result(const QString& id) {
    OmrSheetResult r;
    r.id = id;
    r.studentNumber = QStringLiteral("1");
    r.studentName = id;
    r.booklet = QStringLiteral("A");
    r.detectedChoices = {0};
    return r;
}

// Goes by the flag of the single results, so a partial marking shows up as a number between 0 and
// the list size.
int syncedCount(const VelumoStore& store) {
    int count = 0;
    for (const OmrSheetResult& r : store.results()) {
        count += r.synced ? 1 : 0;
    }
    return count;
}

// Counts calls and answers with a fixed truth value, without any network.
class RecordingConnector final : public IRemoteServiceConnector {
public:
    RecordingConnector(int* calls, bool answer) : m_calls(calls), m_answer(answer) {}
    QCoro::Task<bool> sendResults(QList<OmrSheetResult>, ExamTemplate) override {
        ++*m_calls;
        co_return m_answer;
    }

private:
    // Borrowed from the test: the connector itself is handed over as a unique_ptr, and the test
    // still reads the count afterwards.
    int* m_calls;
    bool m_answer;
};

TEST(VelumoStoreSync, NothingIsSentWithoutAnAddressOrWithoutResults) {
    int calls = 0;
    VelumoStore withoutAddress;
    withoutAddress.addResult(result("a"));
    VelumoStore withoutResults;
    withoutResults.updateWebhook(QStringLiteral("http://127.0.0.1:1/hook"), {});
    for (VelumoStore* store : {&withoutAddress, &withoutResults}) {
        // One store has a result but no address, the other an address but no result. The connector
        // would answer true, so a false return shows that the sync gave up before asking it.
        store->setWebhookConnectorFactory([&calls](const QString&, const QString&) {
            return std::make_unique<RecordingConnector>(&calls, true);
        });
        QSignalSpy changed(store, &VelumoStore::changed);
        EXPECT_FALSE(QCoro::waitFor(store->syncToWebhook()));
        // The signal is expected once even though nothing was sent.
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(calls, 0);
}

TEST(VelumoStoreSync, ConnectorGetsTheStoredAddressAndToken) {
    VelumoStore store;
    store.addResult(result("a"));
    // The padding is deliberate: both values must reach the factory without the surrounding
    // spaces.
    store.updateWebhook(QStringLiteral("  https://example.invalid/h  "), QStringLiteral(" t "));
    QString seenUrl;
    QString seenToken;
    int calls = 0;
    store.setWebhookConnectorFactory([&](const QString& url, const QString& token) {
        seenUrl = url;
        seenToken = token;
        return std::make_unique<RecordingConnector>(&calls, false);
    });
    EXPECT_FALSE(QCoro::waitFor(store.syncToWebhook()));
    EXPECT_EQ(seenUrl, QStringLiteral("https://example.invalid/h"));
    EXPECT_EQ(seenToken, QStringLiteral("t"));
    EXPECT_EQ(syncedCount(store), 0);
}

TEST(VelumoStoreSync, AcceptedSendMarksEverySentResultSynced) {
    LocalHttpServer server(200);
    VelumoStore store;
    store.addResults({result("a"), result("b"), result("c")});
    store.updateWebhook(server.url().toString(), {});
    QSignalSpy changed(&store, &VelumoStore::changed);
    EXPECT_TRUE(QCoro::waitFor(store.syncToWebhook()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(syncedCount(store), 3);
    // Order and content stay; only the flag changed.
    const QList<OmrSheetResult> results = store.results();
    EXPECT_EQ(results[0].id, QStringLiteral("a"));
    EXPECT_EQ(results[2].id, QStringLiteral("c"));
    EXPECT_EQ(results[1].studentName, QStringLiteral("b"));
    // Must hold before first() is called on the list. No template is set in this test, so the id
    // below comes from the store itself, and the space after the colon is part of the match.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_NE(server.requests().first().body.indexOf("\"templateId\": \"fizik-ktt04\""), -1);
}

TEST(VelumoStoreSync, RejectedSendChangesNothing) {
    LocalHttpServer server(500);
    VelumoStore store;
    store.addResults({result("a"), result("b"), result("c")});
    store.updateWebhook(server.url().toString(), {});
    QSignalSpy changed(&store, &VelumoStore::changed);
    EXPECT_FALSE(QCoro::waitFor(store.syncToWebhook()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(syncedCount(store), 0);
    EXPECT_EQ(store.results().size(), 3);
}

TEST(VelumoStoreSync, ResultAddedDuringTheRequestStaysUnsynced) {
    LocalHttpServer server(200);
    VelumoStore store;
    store.addResults({result("a"), result("b")});
    store.updateWebhook(server.url().toString(), {});
    // A folder scan finishing while the request is on the wire.
    server.onRequest([&store](const RecordedRequest&) { store.addResult(result("late")); });
    EXPECT_TRUE(QCoro::waitFor(store.syncToWebhook()));
    const QList<OmrSheetResult> results = store.results();
    ASSERT_EQ(results.size(), 3);
    // The late result goes to the front and moves a and b to 1 and 2. Flags set by the positions
    // held before sending would hit late and a, and miss b.
    EXPECT_EQ(results[0].id, QStringLiteral("late"));
    EXPECT_FALSE(results[0].synced);
    EXPECT_TRUE(results[1].synced);
    EXPECT_TRUE(results[2].synced);
}

} // namespace

namespace {

TEST(VelumoStoreSync, ResultEditedDuringTheRequestIsNotMarkedAsDelivered) {
    LocalHttpServer server(200);
    VelumoStore store;
    store.addResults({result("a"), result("b")});
    store.updateWebhook(server.url().toString(), {});
    // The booklet is corrected while the old reading is on the wire: the endpoint holds "A".
    server.onRequest([&store](const RecordedRequest&) {
        // Number and name repeat what result("a") set, so the booklet is the only difference. The
        // id still matches, so marking by id alone would wrongly flag this result.
        store.updateSheetMetadata(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("a"),
                                  QStringLiteral("B"));
    });
    EXPECT_TRUE(QCoro::waitFor(store.syncToWebhook()));
    const QList<OmrSheetResult> results = store.results();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].booklet, QStringLiteral("B"));
    EXPECT_FALSE(results[0].synced);
    EXPECT_TRUE(results[1].synced);
}

} // namespace
