#pragma once
// One call of the vision engine: the command line, the child process and the output protocol.
//
// The engine prints whatever it likes while it works; the answer is the last non-empty line of its
// standard output, one JSON object whose "status" is "ok" on success. Callers decide what a failure
// means: the single-image source turns it into a SingleImageScanException, the batch scanner into
// "no result".

#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"
#include "omr_domain/entities/omr_entities.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The four ways the application calls the engine; each has its own argument columns.
enum class VisionCallKind { singleDetect, singleRead, batchRead, rescanWithCorners };

struct VisionEngineRequest {
    VisionCallKind kind = VisionCallKind::singleRead;
    QString imagePath;
    QString outDir;
    // Used by the read kinds.
    int questionCount = 0;
    int choiceCount = 0;
    // Sent only when the caller's count matches: four corners for the single-image calls, eight
    // numbers for the rescan. The batch read never sends corners.
    QList<PaperCorner> corners;
    QList<double> flatCorners;
    // The read kinds: the exam template's layout file, sent as "--layout" when not empty.
    QString layoutPath;
};

// x0,y0,...,x3,y3 clamped to 0..1, five digits after the point, joined by "," without spaces.
QString visionCornerText(const QList<double>& flatCorners);
QList<double> flattenCorners(const QList<PaperCorner>& corners);

// The command's own arguments followed by the request's, in the order the engine expects.
QStringList visionEngineArguments(const VisionEngineCommand& command, const VisionEngineRequest& request);

// The bounds of one engine process: a hung engine, a flood of output or a program that outlives
// the application must never stall or exhaust the scan.
struct VisionProcessLimits {
    // Generous: a large photograph takes a few seconds. VELUMO_ENGINE_TIMEOUT (seconds) overrides.
    int timeoutMs = 180'000;
    // The answer is one JSON line of some kilobytes; more than this is no answer.
    qint64 maxOutputBytes = 32LL * 1024 * 1024;
    // The limits with VELUMO_ENGINE_TIMEOUT applied when it holds a positive number of seconds.
    static VisionProcessLimits fromEnvironment();
};

// What happened to the child process.
struct VisionProcessRun {
    // False when the program could not be started at all (not found, not executable).
    bool started = false;
    int exitCode = 0;
    bool crashed = false;
    // The process was ended for running longer than the time limit, or for printing more than the
    // output limit.
    bool timedOut = false;
    bool outputTooLarge = false;
    QString standardOutput;
    // The end of standard error (its last 64 KB).
    QString standardError;
};

// Starts the program directly (no shell) in workingDir with the parent's environment plus
// PYTHONIOENCODING=utf-8 and waits until it has ended, or ends it at the limits. On Linux the
// program is also ended when this process dies (Ctrl-C, a crash), so no engine outlives the scan.
QCoro::Task<VisionProcessRun> runVisionProcess(QString program, QStringList arguments, QString workingDir,
                                               VisionProcessLimits limits = VisionProcessLimits::fromEnvironment());

// The outcome of one call, judged by the output protocol.
struct VisionEngineOutcome {
    enum class Kind { ok, startFailed, processFailed, emptyOutput, statusNotOk, timedOut, outputTooLarge };
    Kind kind = Kind::ok;
    // The result object (Kind::ok and Kind::statusNotOk).
    nlohmann::ordered_json object;
    // processFailed: the last line of the trimmed standard error, empty when there was none.
    QString lastErrorLine;
    // timedOut: the limit that was reached, in seconds.
    int timeoutSecs = 0;
};

// The last non-empty trimmed line of the output as a JSON object, or none when every line is empty.
// A last line that is not a JSON object, or nests deeper than kMaxVisionJsonDepth, throws
// OmrJsonTypeError with a Turkish sentence.
inline constexpr int kMaxVisionJsonDepth = 64;
std::optional<nlohmann::ordered_json> lastOutputObject(const QString& standardOutput);

// Judges a finished run. Throws OmrJsonTypeError for a malformed last line or a non-text "status".
VisionEngineOutcome judgeVisionRun(const VisionProcessRun& run, const VisionProcessLimits& limits = {});

// An answer that is not "ok" (no answer form in the image, a failed write) may still name the images
// the engine wrote while it looked: no result will ever refer to them, so they are removed from outDir
// at once instead of waiting for the cache's clean-up. Only images directly in outDir under the names
// the engine gives them are touched, whatever the answer names. Returns how many were removed.
int removeImagesOfFailedAnswer(const VisionEngineOutcome& outcome, const QString& outDir);

// Builds the command line, runs the engine, judges the run and removes the images of an answer that
// is not "ok" (removeImagesOfFailedAnswer).
QCoro::Task<VisionEngineOutcome> callVisionEngine(VisionEngineCommand command, VisionEngineRequest request,
                                                  QString workingDir,
                                                  VisionProcessLimits limits = VisionProcessLimits::fromEnvironment());

// The user-facing sentence for a failed outcome (Kind::ok gives an empty text).
QString visionFailureMessage(const VisionEngineOutcome& outcome, const VisionEngineCommand& command);
