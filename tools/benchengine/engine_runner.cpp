#include "engine_runner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <sched.h>

namespace bench {

bool pinThisThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

EngineRun runEngine(const QString& engine, const ExpectedSheet& sheet, int cpu, int timeoutMs) {
    EngineRun run;
    // Each run writes its images into its own folder, removed afterwards: a corpus of a thousand
    // sheets would otherwise leave gigabytes of previews behind.
    QTemporaryDir out(QDir::tempPath() + "/velumo-bench-XXXXXX");
    QProcess process;
    process.setProgram(engine);
    process.setArguments({"--input", QString::fromStdString(sheet.imagePath), "--out-dir", out.path(),
                          "--questions", QString::number(sheet.questions), "--choices",
                          QString::number(sheet.choices)});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (cpu >= 0)
        process.setChildProcessModifier([cpu] { pinThisThread(cpu); });
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted(10000)) {
        run.reading.message = "engine did not start: " + process.errorString().toStdString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.reading.message = "engine timed out";
        return run;
    }
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray stdoutBytes = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QByteArray err = process.readAllStandardError().trimmed();
        run.reading.message = "exit code " + std::to_string(process.exitCode()) + ": " +
                              err.mid(err.lastIndexOf('\n') + 1).toStdString();
        return run;
    }
    run.reading = parseEngineOutput(stdoutBytes.toStdString());
    return run;
}

double decodeProcessMs(const QString& decoder, const std::string& imagePath, int cpu) {
    QProcess process;
    process.setProgram(decoder);
    process.setArguments({QString::fromStdString(imagePath)});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (cpu >= 0)
        process.setChildProcessModifier([cpu] { pinThisThread(cpu); });
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

} // namespace bench
