#include "omr_data/connectors/rest_webhook_connector.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The coroutine is resumed from inside the reply's finished() signal, so neither the reply nor its
// manager may be deleted synchronously when the coroutine's frame unwinds.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object != nullptr) {
            object->deleteLater();
        }
    }
};

// Network-layer and proxy errors (QNetworkReply codes below 200) mean no HTTP answer was taken;
// content and protocol codes (4xx, 5xx answers) still carry a status code worth reading.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && static_cast<int>(error) < 200;
}

} // namespace

RestWebhookConnector::RestWebhookConnector(QString url, QString token, Timeouts timeouts,
                                           JsonResultExporter exporter)
    : m_url(url.trimmed()), m_token(token.trimmed()), m_timeouts(timeouts), m_exporter(std::move(exporter)) {}

std::optional<QUrl> RestWebhookConnector::parseEndpoint(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        return std::nullopt;
    }
    if (parsed.host().isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

QString RestWebhookConnector::displayAddress(const QString& url) {
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid()) {
        // Not even an address: show nothing of what might be a pasted secret beyond its scheme.
        const qsizetype at = url.lastIndexOf(u'@');
        return at >= 0 ? url.trimmed().mid(at + 1) : url.trimmed();
    }
    return parsed.toDisplayString(QUrl::RemoveUserInfo);
}

bool RestWebhookConnector::sendsTokenInTheClear(const QString& url, const QString& token) {
    const std::optional<QUrl> endpoint = parseEndpoint(url);
    if (!endpoint || token.trimmed().isEmpty() || endpoint->scheme().toLower() != QStringLiteral("http")) {
        return false;
    }
    const QString host = endpoint->host().toLower();
    const QHostAddress address(host);
    return !(host == QStringLiteral("localhost") || address.isLoopback());
}

QCoro::Task<bool> RestWebhookConnector::sendResults(QList<OmrSheetResult> results,
                                                    ExamTemplate examTemplate) {
    try {
        const std::optional<QUrl> endpoint = parseEndpoint(m_url);
        if (!endpoint) {
            co_return false;
        }
        QByteArray body = m_exporter.render(results, examTemplate);
        co_return co_await post(*endpoint, std::move(body));
    } catch (...) {
        // The connector answers true or false; nothing a send runs into reaches the caller.
        co_return false;
    }
}

QCoro::Task<bool> RestWebhookConnector::post(QUrl endpoint, QByteArray body) const {
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager());
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    if (!m_token.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("authorization"),
                             QByteArrayLiteral("Bearer ") + m_token.toUtf8());
    }
    // HTTP/1.1 only: the switch from the connect to the response limit hangs on requestSent(), which
    // is reported dependably for HTTP/1.1 exchanges; every webhook endpoint speaks HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Backstop against a peer that stops reading the body or trickles the response body forever:
    // abort after this long without any traffic. Never shorter than either phase's own limit.
    request.setTransferTimeout(static_cast<int>(std::max(m_timeouts.connect, m_timeouts.response).count()));

    // The reply is the manager's child and goes with it.
    QPointer<QNetworkReply> reply = manager->post(request, body);

    // One timer for both phases: the connect limit runs until the request has been written, the
    // response limit from then until the response headers arrive.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::requestSent, &deadline,
                     [&deadline, limit = m_timeouts.response] { deadline.start(limit); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, &QTimer::stop);
    deadline.start(m_timeouts.connect);
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, reply, &QNetworkReply::abort);
    overall.start(m_timeouts.total);

    // The status decides; it is kept as soon as the headers are in, so that cutting off the body
    // later (too long, too slow) does not turn an accepted send into a failed one.
    std::optional<int> status;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, [&status, &reply] {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid()) {
            status = code.toInt();
        }
    });
    // The body is read as it comes and dropped, up to a small limit: an endless reply must not fill
    // the memory.
    qint64 replyBytes = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, &deadline, [&replyBytes, &reply] {
        replyBytes += reply->skip(reply->bytesAvailable());
        if (replyBytes > kMaxReplyBytes) {
            reply->abort();
        }
    });

    co_await qCoro(reply.data()).waitForFinished();
    deadline.stop();
    overall.stop();
    if (reply.isNull()) {
        co_return false;
    }
    const bool accepted = status && *status >= 200 && *status <= 299;
    if (accepted && reply->error() == QNetworkReply::OperationCanceledError) {
        co_return true; // cut off after the server had taken the data
    }
    if (isTransportError(reply->error())) {
        co_return false;
    }
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) {
        co_return false;
    }
    co_return code.toInt() >= 200 && code.toInt() <= 299;
}
