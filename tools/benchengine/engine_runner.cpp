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

namespace {

// One timed run of `program`, pinned to `cpu` when it is >= 0: the wall time from start to exit, or
// the reason there is none ("did not start", "timed out").
struct TimedRun {
    double wallMs = -1;
    std::string failure;
};

TimedRun runTimed(QProcess& process, const QString& program, const QStringList& arguments, int cpu,
                  int timeoutMs) {
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (cpu >= 0)
        process.setChildProcessModifier([cpu] { pinThisThread(cpu); });
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted(10000))
        return {-1, "did not start: " + process.errorString().toStdString()};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, "timed out"};
    }
    return {double(timer.nsecsElapsed()) / 1e6, {}};
}

bool exitedCleanly(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

EngineRun runEngine(const QString& engine, const ExpectedSheet& sheet, int cpu, int timeoutMs) {
    EngineRun run;
    // Each run writes its images into its own folder, removed afterwards: a corpus of a thousand
    // sheets would otherwise leave gigabytes of previews behind.
    QTemporaryDir out(QDir::tempPath() + "/velumo-bench-XXXXXX");
    QProcess process;
    QStringList arguments = {"--input", QString::fromStdString(sheet.imagePath), "--out-dir", out.path()};
    if (sheet.layout.empty())
        arguments << "--questions" << QString::number(sheet.questions) << "--choices"
                  << QString::number(sheet.choices);
    else
        arguments << "--layout" << QString::fromStdString(sheet.layout);
    const TimedRun timed = runTimed(process, engine, arguments, cpu, timeoutMs);
    if (!timed.failure.empty()) {
        run.reading.message = "engine " + timed.failure;
        return run;
    }
    run.wallMs = timed.wallMs;
    const QByteArray stdoutBytes = process.readAllStandardOutput();
    if (!exitedCleanly(process)) {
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
    const TimedRun timed = runTimed(process, decoder, {QString::fromStdString(imagePath)}, cpu, 60000);
    return timed.failure.empty() && exitedCleanly(process) ? timed.wallMs : -1;
}

} // namespace bench
