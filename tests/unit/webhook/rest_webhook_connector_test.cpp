#include "local_http_server.h"
#include "omr_data/connectors/rest_webhook_connector.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

constexpr qint64 kFixedMicros = 1773469613589000;

// Short limits so that the time-out cases take a fraction of a second.
const RestWebhookTimeouts kShort{.connect = std::chrono::milliseconds(300),
                                 .response = std::chrono::milliseconds(300)};
// Limits no answer of the local server comes near, even on a machine loaded by a parallel test run:
// the cases that are about what the server answers must not turn into time-outs.
const RestWebhookTimeouts kPatient{.connect = std::chrono::milliseconds(10000),
                                   .response = std::chrono::milliseconds(10000)};

QList<OmrSheetResult> threeResults() {
    QList<OmrSheetResult> results;
    for (int i = 1; i <= 3; ++i) {
        OmrSheetResult result;
        result.id = QStringLiteral("r%1").arg(i);
        result.studentNumber = QString::number(1000 + i);
        result.studentName = QStringLiteral("Öğrenci %1").arg(i);
        result.booklet = QStringLiteral("A");
        result.detectedChoices = {0, 1, std::nullopt};
        results.append(result);
    }
    return results;
}

ExamTemplate physics() {
    return ExamTemplate{.templateId = QStringLiteral("fizik-ktt04"),
                        .templateTitle = QStringLiteral("11. Sınıf Fizik KTT-04"),
                        .questionCount = 30,
                        .choiceCount = 5};
}

bool send(const QString& url, const QString& token = {}, RestWebhookTimeouts timeouts = kPatient) {
    RestWebhookConnector connector(url, token, timeouts, JsonResultExporter([] { return kFixedMicros; }));
    return QCoro::waitFor(connector.sendResults(threeResults(), physics()));
}

struct StatusCase {
    int status;
    bool accepted;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.status;
}

class WebhookStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(WebhookStatus, OnlyA2xxAnswerCountsAsAccepted) {
    LocalHttpServer server(GetParam().status);
    EXPECT_EQ(send(server.url().toString()), GetParam().accepted);
    EXPECT_EQ(server.requests().size(), 1) << "exactly one request, no retry";
}

INSTANTIATE_TEST_SUITE_P(Statuses, WebhookStatus,
                         ::testing::Values(StatusCase{200, true}, StatusCase{201, true},
                                           StatusCase{204, true}, StatusCase{302, false},
                                           StatusCase{400, false}, StatusCase{404, false},
                                           StatusCase{500, false}));

TEST(RestWebhookConnector, PostsTheJsonExportWithTheBearerToken) {
    LocalHttpServer server(200);
    ASSERT_TRUE(send(server.url().toString(), QStringLiteral("  s3cret  ")));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/hook");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer s3cret");
    const JsonResultExporter exporter([] { return kFixedMicros; });
    EXPECT_EQ(request.body, exporter.render(threeResults(), physics()));
}

TEST(RestWebhookConnector, BlankTokenSendsNoAuthorizationHeader) {
    for (const QString& token : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        LocalHttpServer server(200);
        ASSERT_TRUE(send(server.url().toString(), token));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_FALSE(server.requests().first().headers.contains("authorization"));
    }
}

TEST(RestWebhookConnector, AddressIsTrimmedAndTheSchemeComparedWithoutCase) {
    LocalHttpServer server(201);
    const QString address = QStringLiteral("  HTTP://127.0.0.1:%1/hook  ").arg(server.port());
    EXPECT_TRUE(send(address));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(RestWebhookConnector, AddressWithoutHttpSchemeMakesNoConnection) {
    LocalHttpServer server(200);
    const QString hostAndPort = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString addresses[] = {
        hostAndPort + QStringLiteral("/hook"),
        QStringLiteral("localhost:%1/hook").arg(server.port()),
        QStringLiteral("ftp://") + hostAndPort + QStringLiteral("/hook"),
        QStringLiteral("http:/hook"),
        QStringLiteral("   "),
        QStringLiteral("http://[::1"),
    };
    for (const QString& address : addresses) {
        EXPECT_FALSE(send(address)) << address.toStdString();
        EXPECT_FALSE(RestWebhookConnector::parseEndpoint(address).has_value()) << address.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(RestWebhookConnector, ServerThatNeverAnswersTimesOut) {
    LocalHttpServer server(200, LocalHttpServer::Behaviour::neverAnswer);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(send(server.url().toString(), {}, kShort));
    // Gave up on its own limit, not on some far larger default.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(server.requests().size(), 1) << "the body was sent before waiting";
}

TEST(RestWebhookConnector, EachTimeOutGuardsItsOwnPhase) {
    using std::chrono::milliseconds;
    // The response limit starts once the body is out: a short one fails a slow answer...
    LocalHttpServer slow(200);
    slow.setAnswerDelay(600);
    EXPECT_FALSE(
        send(slow.url().toString(), {}, {.connect = milliseconds(5000), .response = milliseconds(200)}));
    // ...while a short connect limit does not cut a slow answer once the request is written.
    LocalHttpServer patient(200);
    patient.setAnswerDelay(600);
    EXPECT_TRUE(
        send(patient.url().toString(), {}, {.connect = milliseconds(200), .response = milliseconds(3000)}));
}

TEST(RestWebhookConnector, AnEndlessOrTrickledReplyBodyIsCutOff) {
    using std::chrono::milliseconds;
    LocalHttpServer endless(200, LocalHttpServer::Behaviour::endlessBody);
    EXPECT_TRUE(send(endless.url().toString())) << "the server took the data: its status says so";
    EXPECT_LT(endless.bodyBytesSent(), 16 * 1024 * 1024) << "the body was not read on and on";

    // A byte every 100 ms: no per-phase or transfer limit fires; the overall one does.
    LocalHttpServer trickle(200, LocalHttpServer::Behaviour::trickleBody);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(send(trickle.url().toString(), {},
                     {.connect = milliseconds(2000), .response = milliseconds(2000), .total = milliseconds(800)}));
    EXPECT_LT(clock.elapsed(), 1800);
}

TEST(RestWebhookConnector, CredentialsAreNeverShownAndPlainHttpTokensAreNoticed) {
    const std::pair<QString, QString> shown[] = {
        {QStringLiteral("https://ali:gizli@okul.example/hook?x=1"), QStringLiteral("https://okul.example/hook?x=1")},
        {QStringLiteral("http://ali@okul.example:8080/hook"), QStringLiteral("http://okul.example:8080/hook")},
        {QStringLiteral("https://okul.example/hook"), QStringLiteral("https://okul.example/hook")},
    };
    for (const auto& [url, display] : shown) {
        EXPECT_EQ(RestWebhookConnector::displayAddress(url), display) << url.toStdString();
    }
    struct Case {
        const char* url;
        const char* token;
        bool inTheClear;
    };
    const Case cases[] = {
        {"http://okul.example/hook", "abc", true},
        {"http://192.168.1.20/hook", "abc", true},
        {"https://okul.example/hook", "abc", false},
        {"http://okul.example/hook", "  ", false},
        {"http://localhost:8080/hook", "abc", false},
        {"http://127.0.0.1/hook", "abc", false},
        {"http://[::1]/hook", "abc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RestWebhookConnector::sendsTokenInTheClear(QString::fromUtf8(c.url), QString::fromUtf8(c.token)),
                  c.inTheClear)
            << c.url;
    }
}

TEST(RestWebhookConnector, DroppedConnectionAndClosedPortFail) {
    LocalHttpServer dropping(200, LocalHttpServer::Behaviour::dropConnection);
    EXPECT_FALSE(send(dropping.url().toString()));

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    EXPECT_FALSE(send(QStringLiteral("http://127.0.0.1:%1/hook").arg(closedPort)));
}

} // namespace
