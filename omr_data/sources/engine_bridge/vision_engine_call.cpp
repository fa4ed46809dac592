/*
 * Runs the vision engine as a child process and turns what it prints into an outcome.
 * callVisionEngine ties the steps together: build the arguments, run the process under time and
 * output limits, judge the run, and delete the images of a failed answer. A run that fails becomes
 * an outcome kind, which visionFailureMessage later puts into words. An answer that is not well
 * formed is thrown as OmrJsonTypeError instead, so callers have to expect both.
 */
#include "omr_data/sources/engine_bridge/vision_engine_call.h"

#include "omr_domain/entities/omr_json.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

// The order is x then y for each corner: (0.1, 0.2) and (0.9, 0.2) become 0.1, 0.2, 0.9, 0.2. Four
// corners give the eight numbers that --corners carries.
QList<double> flattenCorners(const QList<PaperCorner>& corners) {
    QList<double> flat;
    flat.reserve(corners.size() * 2);
    for (const PaperCorner& corner : corners) {
        flat << corner.x << corner.y;
    }
    return flat;
}

// Values outside 0 to 1 are pulled to the nearer end, so -0.02, 0.5, 1.3 becomes
// "0.00000,0.50000,1.00000". QString::number ignores the locale and writes a decimal point, which
// keeps the comma free as separator.
QString visionCornerText(const QList<double>& flatCorners) {
    QStringList parts;
    parts.reserve(flatCorners.size());
    for (double value : flatCorners) {
        // NaN would print as "nan" and make the engine refuse the whole call; treat it as 0.
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
        parts << QString::number(clamped, 'f', 5);
    }
    return parts.join(u',');
}

QStringList visionEngineArguments(const VisionEngineCommand& command, const VisionEngineRequest& request) {
    // The command's own arguments must stay in front, since the executable may need them before
    // the engine's options.
    QStringList args = command.arguments;
    args << QStringLiteral("--input") << request.imagePath << QStringLiteral("--out-dir") << request.outDir;
    const bool reads = request.kind != VisionCallKind::singleDetect;
    if (reads) {
        args << QStringLiteral("--questions") << QString::number(request.questionCount)
             << QStringLiteral("--choices") << QString::number(request.choiceCount);
    }
    switch (request.kind) {
    case VisionCallKind::singleDetect:
    case VisionCallKind::singleRead:
        // A list of any other length is dropped without an error, and the engine is called without
        // --corners.
        if (request.corners.size() == 4) {
            args << QStringLiteral("--corners") << visionCornerText(flattenCorners(request.corners));
        }
        break;
    case VisionCallKind::rescanWithCorners:
        // A rescan brings its corners already flattened in flatCorners; the corners list is not
        // looked at for this kind.
        if (request.flatCorners.size() == 8) {
            args << QStringLiteral("--corners") << visionCornerText(request.flatCorners);
        }
        break;
    case VisionCallKind::batchRead:
        break;
    }
    if (reads && !request.layoutPath.isEmpty()) {
        args << QStringLiteral("--layout") << request.layoutPath;
    }
    if (request.kind == VisionCallKind::singleDetect) {
        args << QStringLiteral("--detect-only");
    }
    return args;
}

VisionProcessLimits VisionProcessLimits::fromEnvironment() {
    VisionProcessLimits limits;
    bool ok = false;
    const int secs = qEnvironmentVariableIntValue("VELUMO_ENGINE_TIMEOUT", &ok);
    // An unset variable, text that is no whole number, zero and negative values all leave the
    // default timeout in place.
    if (ok && secs > 0) {
        // The product is formed in 64 bits and then capped: 3,000,000 seconds would be
        // 3,000,000,000 ms, more than an int holds.
        limits.timeoutMs = static_cast<int>(std::min<qint64>(qint64(secs) * 1000, INT_MAX));
    }
    return limits;
}

namespace {

constexpr qsizetype kKeptErrorBytes = 64 * 1024;

} // namespace

// The parameters are taken by value because the coroutine is suspended while the engine runs, and
// the caller's originals may be gone by then. The signal handlers below work on locals of this
// coroutine, which stay alive across the co_await.
QCoro::Task<VisionProcessRun> runVisionProcess(QString program, QStringList arguments, QString workingDir,
                                               VisionProcessLimits limits) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The script form prints through Python, whose default encoding on Windows is the ANSI code page.
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingDir);
    process->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // Ctrl-C or a crash of the application ends its engines too, instead of leaving them running.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    // The wait ends with finished (the process ran) or errorOccurred(FailedToStart) (it never ran);
    // on some platforms a failed start is already reported inside start(). A promise joins the two
    // signals, since QCoro cannot await QProcess's private stateChanged signal cleanly.
    QPromise<void> ended;
    QFuture<void> endedFuture = ended.future();
    ended.start();
    bool done = false;
    const auto end = [&ended, &done] {
        // Both signals can lead here, but the promise is finished only once.
        if (!done) {
            done = true;
            ended.finish();
        }
    };
    VisionProcessRun run;
    QByteArray out;
    QByteArray err;
    QProcess* child = process.get();
    // Output is collected as it comes, so that a flood is stopped at the limit instead of filling
    // the memory, and only the end of standard error is kept.
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [&] {
        out += child->readAllStandardOutput();
        if (out.size() > limits.maxOutputBytes && !run.outputTooLarge) {
            run.outputTooLarge = true;
            // The flag stays set after the buffer is emptied. It is the flag, not the size of the
            // buffer, that marks the output as refused from here on.
            out.clear();
            child->kill();
        }
    });
    QObject::connect(child, &QProcess::readyReadStandardError, child, [&] {
        err += child->readAllStandardError();
        // Trimming waits until twice the kept size, so that not every small chunk causes a copy:
        // at 131,073 bytes the last 65,536 are kept.
        if (err.size() > 2 * kKeptErrorBytes) {
            err = err.right(kKeptErrorBytes);
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, child, [&] {
        run.timedOut = true;
        // The timer does not end the wait itself. The kill makes the process finish, and the
        // finished signal then resumes the coroutine.
        child->kill();
    });
    QObject::connect(child, &QProcess::finished, child, end);
    QObject::connect(child, &QProcess::errorOccurred, child, [end](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished; ending the wait on them here
        // would resume before the process is done.
        if (error == QProcess::FailedToStart) {
            end();
        }
    });
    process->start(program, arguments, QIODevice::ReadOnly);
    // After a start that failed at once there is nothing to wait for, so neither the timer nor the
    // wait is begun.
    if (process->state() != QProcess::NotRunning) {
        timer.start(limits.timeoutMs);
        co_await endedFuture;
    }
    timer.stop();

    // A killed or crashed engine reports a different error here, so it still counts as started.
    run.started = process->error() != QProcess::FailedToStart;
    if (run.started) {
        run.exitCode = process->exitCode();
        run.crashed = process->exitStatus() == QProcess::CrashExit;
        // Without this test the size check below would run on the emptied buffer and reset the
        // flag to false.
        if (!run.outputTooLarge) {
            out += process->readAllStandardOutput();
            run.outputTooLarge = out.size() > limits.maxOutputBytes;
        }
        err += process->readAllStandardError();
        // Decoding waits until all bytes are together, so a Turkish letter split between two
        // chunks comes out whole.
        run.standardOutput = run.outputTooLarge ? QString() : QString::fromUtf8(out);
        run.standardError = QString::fromUtf8(err.right(kKeptErrorBytes));
    }
    co_return run;
}

// Only the last non-blank line counts, so the engine may print other lines before its answer. A
// line of plain text after the JSON makes the call throw, even if a valid object stands above it.
// None is returned only when every line is blank.
std::optional<nlohmann::ordered_json> lastOutputObject(const QString& standardOutput) {
    const QStringList lines = standardOutput.split(u'\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty()) {
            continue;
        }
        nlohmann::ordered_json object;
        bool tooDeep = false;
        // Nesting is bounded before any value is built: a forged answer nested 100,000 deep would
        // otherwise exhaust the stack when the parsed value is taken apart.
        const auto bounded = [&tooDeep](int depth, nlohmann::ordered_json::parse_event_t,
                                        nlohmann::ordered_json&) {
            // The callback cannot return an error, so it stops the parser by throwing. The flag
            // tells this exception from a std::length_error raised elsewhere during parsing, which
            // is passed on as it is.
            if (depth > kMaxVisionJsonDepth) {
                tooDeep = true;
                throw std::length_error("depth");
            }
            return true;
        };
        try {
            object = nlohmann::ordered_json::parse(line.toStdString(), bounded);
        } catch (const std::length_error&) {
            if (!tooDeep) {
                throw;
            }
            throw OmrJsonTypeError("Motor çıktısı okunamadı: son satır çok derin iç içe.");
        } catch (const nlohmann::json::exception& error) {
            throw OmrJsonTypeError(std::string("Motor çıktısı okunamadı: son satır JSON değil (") +
                                   error.what() + ").");
        }
        if (!object.is_object()) {
            throw OmrJsonTypeError("Motor çıktısı okunamadı: son satır bir JSON nesnesi değil.");
        }
        return object;
    }
    return std::nullopt;
}

namespace {

// For a Python traceback the last line is the one naming the exception: "Traceback ...",
// "ValueError: x" and a blank line give "ValueError: x".
QString lastNonEmptyLine(const QString& text) {
    const QStringList lines = text.trimmed().split(QRegularExpression(QStringLiteral("\r?\n")));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty()) {
            return line;
        }
    }
    return {};
}

// "status" and "message" are texts; anything else there is a malformed answer, not a failed read.
std::optional<QString> textMember(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    // A null member is treated like a missing one; only a value of another type is malformed.
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw OmrJsonTypeError(std::string("Motor çıktısı okunamadı: \"") + key + "\" metin olmalı.");
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// The order of the tests matters. An engine killed for its time or its output also ends as
// crashed, so those two flags are tested before the exit code; otherwise both cases would be
// reported as a processing error. Standard output is parsed only after a normal exit with code 0.
VisionEngineOutcome judgeVisionRun(const VisionProcessRun& run, const VisionProcessLimits& limits) {
    VisionEngineOutcome outcome;
    if (!run.started) {
        outcome.kind = VisionEngineOutcome::Kind::startFailed;
        return outcome;
    }
    if (run.timedOut) {
        outcome.kind = VisionEngineOutcome::Kind::timedOut;
        outcome.timeoutSecs = (limits.timeoutMs + 999) / 1000;
        return outcome;
    }
    if (run.outputTooLarge) {
        outcome.kind = VisionEngineOutcome::Kind::outputTooLarge;
        return outcome;
    }
    // A crash reports no meaningful exit code (it may even read 0); it is a failure all the same.
    if (run.exitCode != 0 || run.crashed) {
        outcome.kind = VisionEngineOutcome::Kind::processFailed;
        outcome.lastErrorLine = lastNonEmptyLine(run.standardError);
        return outcome;
    }
    auto object = lastOutputObject(run.standardOutput);
    if (!object) {
        outcome.kind = VisionEngineOutcome::Kind::emptyOutput;
        return outcome;
    }
    outcome.object = std::move(*object);
    // A missing or null status compares unequal to "ok" and gives statusNotOk, while a status that
    // is not text throws.
    outcome.kind = textMember(outcome.object, "status") == QStringLiteral("ok")
                       ? VisionEngineOutcome::Kind::ok
                       : VisionEngineOutcome::Kind::statusNotOk;
    return outcome;
}

// An engine that reports a failure may already have saved images, and no result will ever refer to
// them. The paths come from its answer, so they go through removeCacheImages, which deletes only
// cache images directly in outDir. The other failure kinds carry no answer that names files.
int removeImagesOfFailedAnswer(const VisionEngineOutcome& outcome, const QString& outDir) {
    if (outcome.kind != VisionEngineOutcome::Kind::statusNotOk) {
        return 0;
    }
    QSet<QString> named;
    for (const char* key : {"sourcePreviewPath", "flatImagePath", "overlayImagePath"}) {
        const auto it = outcome.object.find(key);
        if (it != outcome.object.end() && it->is_string()) {
            named.insert(QString::fromStdString(it->get<std::string>()));
        }
    }
    return removeCacheImages(outDir, named);
}

QCoro::Task<VisionEngineOutcome> callVisionEngine(VisionEngineCommand command, VisionEngineRequest request,
                                                  QString workingDir, VisionProcessLimits limits) {
    const QStringList arguments = visionEngineArguments(command, request);
    QCoro::Task<VisionProcessRun> process =
        runVisionProcess(command.executable, arguments, workingDir, limits);
    const VisionProcessRun run = co_await process;
    VisionEngineOutcome outcome = judgeVisionRun(run, limits);
    // Only files are removed; the answer stays in the outcome, because visionFailureMessage still
    // reads its message.
    removeImagesOfFailedAnswer(outcome, request.outDir);
    co_return outcome;
}

QString visionFailureMessage(const VisionEngineOutcome& outcome, const VisionEngineCommand& command) {
    switch (outcome.kind) {
    case VisionEngineOutcome::Kind::ok:
        return {};
    case VisionEngineOutcome::Kind::startFailed:
        // A failed start means a missing Python only when the engine is run as a script, so the
        // sentence depends on the form of the command.
        return command.isStandalone
                   ? QStringLiteral("Optik okuma motoru başlatılamadı.")
                   : QStringLiteral("Python bulunamadı. Python 3 + opencv-python kurulu olmalı.");
    case VisionEngineOutcome::Kind::processFailed:
        return QStringLiteral("Görüntü işleme hatası: ") +
               (outcome.lastErrorLine.isEmpty() ? QStringLiteral("bilinmeyen hata") : outcome.lastErrorLine);
    case VisionEngineOutcome::Kind::emptyOutput:
        return QStringLiteral("Görüntü işleme çıktısı boş");
    case VisionEngineOutcome::Kind::timedOut:
        return QStringLiteral("Görüntü işleme %1 saniyede bitmedi; motor durduruldu.").arg(outcome.timeoutSecs);
    case VisionEngineOutcome::Kind::outputTooLarge:
        return QStringLiteral("Görüntü işleme çıktısı çok büyük; motor durduruldu.");
    case VisionEngineOutcome::Kind::statusNotOk: {
        // This can throw OmrJsonTypeError when the message is not text, so even asking for the
        // sentence may fail.
        const std::optional<QString> message = textMember(outcome.object, "message");
        if (message == QStringLiteral("decode_failed")) {
            return QStringLiteral("Görsel çözümlenemedi");
        }
        // A missing message and an empty one both get the general sentence, so a failure is never
        // shown as blank text.
        return message && !message->isEmpty() ? *message : QStringLiteral("okuma başarısız");
    }
    }
    return {};
}
