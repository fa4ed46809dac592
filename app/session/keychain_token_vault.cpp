#include "app/session/keychain_token_vault.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

const QString kTokenKey = QStringLiteral("webhookToken");

// Starts the job and waits for its end; the job is deleted with the coroutine's frame.
template <typename Job>
QCoro::Task<QKeychain::Error> finish(Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(kTokenKey);
    // A backend that fails at once may finish inside start(), before anyone awaits the signal.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished) {
        co_await qCoro(&job, &QKeychain::Job::finished);
    }
    co_return job.error();
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainTokenVault::readToken() {
    QKeychain::ReadPasswordJob job(m_service);
    const QKeychain::Error error = co_await finish(job);
    if (error == QKeychain::NoError) {
        co_return job.textData();
    }
    if (error == QKeychain::EntryNotFound) {
        co_return QString();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainTokenVault::writeToken(QString token) {
    if (token.isEmpty()) {
        QKeychain::DeletePasswordJob job(m_service);
        const QKeychain::Error error = co_await finish(job);
        co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(token);
    co_return co_await finish(job) == QKeychain::NoError;
}
