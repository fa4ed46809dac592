#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the webhook tests: it reads one request per connection
// (headers and a Content-Length body), records it, and answers with a chosen status, or never
// answers, or drops the connection; or answers 200 and then sends a body without end, as fast as
// the client takes it (endlessBody) or one byte every 100 ms (trickleBody).

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

class QTcpSocket;

struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    // Header names lower-cased.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour { answer, neverAnswer, dropConnection, endlessBody, trickleBody };

    explicit LocalHttpServer(int status = 200, Behaviour behaviour = Behaviour::answer);

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path = QStringLiteral("/hook")) const;
    quint16 port() const { return m_server.serverPort(); }

    int connectionCount() const { return m_connections; }
    // Body bytes written by endlessBody or trickleBody so far.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Holds the answer back this long after the request has arrived.
    void setAnswerDelay(int milliseconds) { m_answerDelayMs = milliseconds; }
    // Runs when a whole request has arrived, before the answer is written.
    void onRequest(std::function<void(const RecordedRequest&)> hook) { m_hook = std::move(hook); }

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void streamBody(QTcpSocket* socket);

    QTcpServer m_server;
    int m_status;
    Behaviour m_behaviour;
    int m_answerDelayMs = 0;
    int m_connections = 0;
    qint64 m_bodyBytesSent = 0;
    QList<RecordedRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    std::function<void(const RecordedRequest&)> m_hook;
};

// The webhook code needs an event loop; one application object serves the whole test program.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};
