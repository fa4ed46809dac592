#include "local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

QByteArray reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

std::unique_ptr<QCoreApplication> g_app;
int g_argc = 1;
char g_name[] = "webhook_tests";
char* g_argv[] = {g_name, nullptr};

} // namespace

void QtApplicationEnvironment::SetUp() {
    g_app = std::make_unique<QCoreApplication>(g_argc, g_argv);
}

void QtApplicationEnvironment::TearDown() {
    g_app.reset();
}

LocalHttpServer::LocalHttpServer(int status, Behaviour behaviour) : m_status(status), m_behaviour(behaviour) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1: " << m_server.errorString().toStdString();
    }
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
}

void LocalHttpServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    m_buffers.remove(socket);
    m_requests.append(request);
    if (m_hook) {
        m_hook(request);
    }

    switch (m_behaviour) {
    case Behaviour::neverAnswer:
        return;
    case Behaviour::dropConnection:
        socket->abort();
        return;
    case Behaviour::endlessBody:
    case Behaviour::trickleBody:
        streamBody(socket);
        return;
    case Behaviour::answer:
        break;
    }
    if (m_answerDelayMs > 0) {
        QTimer::singleShot(m_answerDelayMs, socket, [this, socket] { answer(socket); });
    } else {
        answer(socket);
    }
}

void LocalHttpServer::answer(QTcpSocket* socket) {
    const QByteArray body = m_status == 204 ? QByteArray() : QByteArrayLiteral("{\"ok\":true}");
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + reasonFor(m_status) + "\r\n" +
                  "Content-Type: application/json\r\n" + "Content-Length: " +
                  QByteArray::number(body.size()) + "\r\n" + "Connection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void LocalHttpServer::streamBody(QTcpSocket* socket) {
    // 800 MB announced; sent until the client goes away.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 800000000\r\n\r\n");
    if (m_behaviour == Behaviour::endlessBody) {
        const QByteArray chunk(64 * 1024, 'x');
        const auto more = [this, socket, chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size()) {
                m_bodyBytesSent += socket->write(chunk);
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket] {
        if (socket->state() == QAbstractSocket::ConnectedState) {
            m_bodyBytesSent += socket->write("x");
        }
    });
    timer->start(100);
}
