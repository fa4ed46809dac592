/*
 * Keeps the result of the latest engine lookup together with the processor count, and builds the
 * display strings from them on demand. Construction, a changed folder and an explicit request all
 * go through refresh(), which replaces both values before it emits changed().
 */
#include "engine_status.h"

#include "engine_status_rules.h"

#include <QSysInfo>
#include <QThread>

EngineStatus::EngineStatus(QObject* parent) : QObject(parent) {
    refresh();
}

void EngineStatus::setExecutableDir(const QString& dir) {
    if (dir == m_executableDir) {
        return;
    }
    // The folder must be stored before refresh(), which builds its resolver from the members.
    m_executableDir = dir;
    refresh();
}

void EngineStatus::setWorkingDir(const QString& dir) {
    if (dir == m_workingDir) {
        return;
    }
    m_workingDir = dir;
    refresh();
}

QString EngineStatus::readerName() const {
    return found() ? m_engineName : QStringLiteral("Cihaz içi okuyucu");
}

QString EngineStatus::summary() const {
    return found() ? m_engineName + QStringLiteral(" bulundu")
                   : QStringLiteral("Motor bulunamadı · cihaz içi okuyucu kullanılıyor");
}

QString EngineStatus::platform() const {
    return velumo::app::platformLabel(QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture());
}

QString EngineStatus::deviceLine() const {
    return velumo::app::deviceLine(m_processorCount, platform());
}

void EngineStatus::refresh() {
    m_engineName = velumo::app::engineDisplayName(VisionEngineResolver(m_executableDir, m_workingDir).resolve());
    m_processorCount = QThread::idealThreadCount();
    emit changed();
}
