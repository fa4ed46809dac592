#pragma once
// Sends the JSON export to a REST endpoint in one HTTP POST:
//   content type "application/json; charset=utf-8", "authorization: Bearer <token>" only when the
//   trimmed token is not blank, body = the bytes of JsonResultExporter.
// True exactly for a 2xx answer (once its status has arrived, a reply body that is too long or too
// slow is cut off without changing that). Every other outcome (not an http/https address, unreachable host,
// connection or response time-out, TLS failure, broken connection, any other status) is false; it
// never throws. No retry, and redirects are not followed: a 3xx answer means the data was not taken.

#include "omr_data/exporters/json_result_exporter.h"
#include "omr_domain/ports/omr_ports.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

struct RestWebhookTimeouts {
    // From starting the request until the request (headers and body) has been written.
    std::chrono::milliseconds connect{10'000};
    // From the request having been written until the response headers arrive.
    std::chrono::milliseconds response{10'000};
    // The whole send, whatever the server does (a reply body trickled one byte at a time keeps
    // every per-phase and transfer limit from firing).
    std::chrono::milliseconds total{20'000};
};

class RestWebhookConnector final : public IRemoteServiceConnector {
public:
    using Timeouts = RestWebhookTimeouts;

    // url and token as configured; both are trimmed here.
    RestWebhookConnector(QString url, QString token, Timeouts timeouts = {},
                         JsonResultExporter exporter = JsonResultExporter());

    QCoro::Task<bool> sendResults(QList<OmrSheetResult> results, ExamTemplate examTemplate) override;

    // The trimmed address when it is a valid http or https URL with a host (scheme compared
    // without regard to case); none otherwise. Nothing is sent for an address that fails here.
    static std::optional<QUrl> parseEndpoint(const QString& url);

    // The address as it may be shown or logged: without the user name and password it may carry.
    static QString displayAddress(const QString& url);
    // True when a token would go to another machine over plain http, readable on the way.
    static bool sendsTokenInTheClear(const QString& url, const QString& token);

    // The most of the reply body that is read (and dropped): the answer is its status code.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

private:
    QCoro::Task<bool> post(QUrl endpoint, QByteArray body) const;

    QString m_url;
    QString m_token;
    Timeouts m_timeouts;
    JsonResultExporter m_exporter;
};
