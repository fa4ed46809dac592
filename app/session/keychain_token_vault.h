#pragma once
// The webhook token in the system's key store (Secret Service, KWallet, the Windows credential store,
// the macOS keychain) through QtKeychain. Without a key store that answers (no D-Bus session, no
// keyring) every call reports so and the store keeps the token for the run only; the token is never
// written anywhere else, and QtKeychain's plain-text fallback stays off.

#include "app/bootstrap/session_keeper.h"

#include <QString>

class KeychainTokenVault final : public IWebhookTokenVault {
public:
    explicit KeychainTokenVault(QString service = QStringLiteral("Velumo")) : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> readToken() override;
    QCoro::Task<bool> writeToken(QString token) override;

private:
    QString m_service;
};
