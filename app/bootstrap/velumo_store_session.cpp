// Keeping the store's session: restoring it from a keeper and handing every change to the keeper.
// The store's own behaviour (state, order, notifications) is the same with or without a keeper.

#include "app/bootstrap/velumo_store.h"

#include <QPointer>

namespace {

// The reason brings its own full stop, so the text goes on after %1 without one.
QString notSavedNotice(const QString& reason) {
    return QStringLiteral("Son değişiklik kaydedilemedi: %1 Bu oturumda geçerli, ancak program kapanınca "
                          "kaybolur.")
        .arg(reason);
}

} // namespace

QString VelumoStore::sessionLocation() const {
    return m_keeper ? m_keeper->location() : QString();
}

void VelumoStore::raiseSessionNotice(const QString& text) {
    m_sessionNotice = text;
    emit sessionNoticeChanged();
}

void VelumoStore::attachSession(std::unique_ptr<ISessionKeeper> keeper) {
    if (!keeper) {
        return;
    }
    // Restored before the keeper is installed, and the members below are set directly, so nothing
    // read here is handed back as a change. The webhook token is not part of the snapshot; it
    // comes from the vault.
    const SessionSnapshot snapshot = keeper->restore();
    m_keeper = std::move(keeper);
    m_templates = snapshot.addedTemplates + builtInTemplates();
    m_activeTemplateId = snapshot.activeTemplateId.value_or(defaultActiveTemplateId());
    const int mode = snapshot.themeMode.value_or(static_cast<int>(ThemeMode::light));
    // A kept number outside 0 to 2, say 7, falls back to light instead of becoming an invalid enum
    // value.
    m_themeMode = mode >= 0 && mode <= static_cast<int>(ThemeMode::followSystem)
                      ? static_cast<ThemeMode>(mode)
                      : ThemeMode::light;
    m_webhookUrl = snapshot.webhookUrl.value_or(QString());
    m_results = snapshot.results;
    emit changed();
}

void VelumoStore::attachTokenVault(std::unique_ptr<IWebhookTokenVault> vault) {
    m_tokenVault = std::move(vault);
    if (m_tokenVault) {
        _loadToken();
    }
}

// An empty token still shows that a key store answered, so the persistent flag is set; none leaves
// everything as it was. If the user confirmed a token during the read, that one stays and just the
// flag is taken over.
QCoro::Task<void> VelumoStore::_loadToken() {
    QPointer<VelumoStore> alive(this);
    const std::optional<QString> kept = co_await m_tokenVault->readToken();
    if (!alive || !kept) {
        co_return;
    }
    m_webhookTokenPersistent = true;
    if (!m_tokenSetThisRun) {
        m_webhookToken = kept->trimmed();
    }
    emit changed();
}

QCoro::Task<void> VelumoStore::_storeToken(QString token) {
    QPointer<VelumoStore> alive(this);
    const bool kept = co_await m_tokenVault->writeToken(token);
    // updateWebhook announces the token itself, so a signal is due here only when the flag flips.
    if (!alive || kept == m_webhookTokenPersistent) {
        co_return;
    }
    m_webhookTokenPersistent = kept;
    emit changed();
}

// Callers must have checked m_keeper, since a failed change asks it for the reason.
void VelumoStore::_reportKeeping(bool saved) {
    if (!saved) {
        raiseSessionNotice(notSavedNotice(m_keeper->failureReason()));
    }
}

// The member pointer picks a keeper operation that takes one string, such as keepWebhookUrl.
void VelumoStore::_keep(bool (ISessionKeeper::*change)(const QString&), const QString& value) {
    if (m_keeper) {
        _reportKeeping(((*m_keeper).*change)(value));
    }
}

void VelumoStore::_keepThemeMode() {
    if (m_keeper) {
        _reportKeeping(m_keeper->keepThemeMode(static_cast<int>(m_themeMode)));
    }
}

void VelumoStore::_keepTemplateAdded(const ExamTemplate& examTemplate) {
    if (m_keeper) {
        _reportKeeping(m_keeper->keepTemplateAdded(examTemplate));
    }
}

void VelumoStore::_keepResultsAdded(qsizetype count) {
    if (!m_keeper) {
        return;
    }
    // The keeper may rewrite this copy through the reference. After three additions, positions 0
    // to 2 are copied out and written back, also when saving failed, and before the notice is
    // raised.
    QList<OmrSheetResult> added = m_results.mid(0, count);
    const bool saved = m_keeper->keepResultsAdded(added, activeTemplate());
    // The keeper may have moved the images into its folder: the store holds the paths it kept.
    for (qsizetype i = 0; i < count && i < added.size(); ++i) {
        m_results[i] = added[i];
    }
    _reportKeeping(saved);
}

void VelumoStore::_keepReplacedAt(const QList<qsizetype>& positions) {
    if (!m_keeper || positions.isEmpty()) {
        return;
    }
    QList<OmrSheetResult> replaced;
    replaced.reserve(positions.size());
    for (const qsizetype at : positions) {
        replaced.append(m_results[at]);
    }
    const bool saved = m_keeper->keepResultsReplaced(replaced, activeTemplate());
    // Entry i goes back to positions[i], so the keeper must leave the order of the list alone.
    for (qsizetype i = 0; i < positions.size() && i < replaced.size(); ++i) {
        m_results[positions[i]] = replaced[i];
    }
    _reportKeeping(saved);
}

void VelumoStore::_keepCleared(const QList<OmrSheetResult>& cleared) {
    if (m_keeper) {
        _reportKeeping(m_keeper->keepResultsCleared(cleared));
    }
}
