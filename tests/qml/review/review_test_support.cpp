/*
 * Implements the ReviewTesting singleton that QML tests call to fill a VelumoStore by a real scan
 * and to inspect what it then holds. readSamples starts scanInto as a coroutine and turns the
 * event loop until the shared ScanState is finished, then adds the results to the store. result,
 * findResult and markJson search the store's list afresh on each call, so they see edits made in
 * between. Sample folders and tempPath names lie in m_dir, which is removed together with the
 * singleton.
 */
#include "review_test_support.h"

#include "app/bootstrap/velumo_store.h"
#include "app/features/detail/result_edit_controller.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_domain/entities/omr_json.h"

#include <QCoreApplication>
#include <QCoro/QCoroAsyncGenerator>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <nlohmann/json.hpp>

namespace {

// Ignores both arguments and finishes without suspending, so a save runs on as if the dialog had
// been answered at once.
class FixedSavePathAsker : public SavePathAsker {
public:
    explicit FixedSavePathAsker(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString) override {
        if (m_path.isEmpty()) {
            co_return std::nullopt;
        }
        co_return m_path;
    }

private:
    QString m_path;
};

// Shared ownership by readSamples and the coroutine keeps this alive for whichever of them ends
// last, also after a time-out.
struct ScanState {
    QList<OmrSheetResult> results;
    bool finished = false;
};

// The parameters are taken by value because a coroutine copies them into its frame; references
// could dangle once it suspends and the caller moves on.
QCoro::Task<void> scanInto(std::shared_ptr<BatchFolderScannerSource> scanner, QString folder, ExamTemplate t,
                           std::shared_ptr<ScanState> state) {
    auto stream = scanner->scanFolder(folder, t);
    QCORO_FOREACH(const BatchScanFileProgress& progress, stream) {
        // Progress steps without a sheet are passed over, so results holds only sheets that were
        // read.
        if (progress.result) {
            state->results.append(*progress.result);
        }
    }
    // Reached only when the stream ends normally. If the scan throws, the flag stays false and
    // readSamples waits until its deadline.
    state->finished = true;
}

// A nullptr variant arrives in QML as null, whereas an empty QVariant would arrive as undefined
// and fail a comparison with null.
QVariant nullable(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

// Each QML engine gets an object of its own from the factory and owns it, so the temporary folder
// and the folder counter are per engine.
void registerTypes() {
    qmlRegisterSingletonType<ReviewTesting>("Velumo.ReviewTesting", 1, 0, "ReviewTesting",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ReviewTesting; });
}
// Runs during static initialisation, so the type is registered before main without a call from the
// test program.
Q_CONSTRUCTOR_FUNCTION(registerTypes)

} // namespace

int ReviewTesting::readSamples(VelumoStore* store, const QStringList& names) {
    // A new folder per call (sheets0, sheets1, ...) keeps a later scan from reading earlier
    // samples again, and leaves the earlier image files in place.
    const QString folder = m_dir->filePath(QStringLiteral("sheets%1").arg(m_folders++));
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile::copy(QStringLiteral(VELUMO_SAMPLES_DIR "/") + name, folder + QStringLiteral("/") + name);
    }
    auto scanner = std::make_shared<BatchFolderScannerSource>();
    auto state = std::make_shared<ScanState>();
    auto task = scanInto(scanner, folder, store->activeTemplate(), state);
    QDeadlineTimer deadline(120000);
    // The scan resumes through this thread's event loop, so blocking here would stop it from
    // finishing. Each pass handles events for at most 50 ms, and the whole wait is limited to two
    // minutes.
    while (!state->finished && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!state->finished) {
        return -1;
    }
    // Added in one go after the scan, so a time-out leaves the store as it was. The returned count
    // is of sheets, not of names: a rejected file lowers it.
    store->addResults(state->results);
    return static_cast<int>(state->results.size());
}

QVariantMap ReviewTesting::result(VelumoStore* store, const QString& id) const {
    for (const OmrSheetResult& r : store->results()) {
        if (r.id != id) {
            continue;
        }
        QVariantList choices;
        for (const Choice& c : r.effectiveChoices()) {
            choices.append(c ? QVariant(*c) : QVariant::fromValue(nullptr));
        }
        QVariantList open;
        for (const SuspectStrip& s : r.openSuspectStrips()) {
            open.append(s.questionIndex);
        }
        QVariantList corners;
        // A sheet without corners gives an empty list here, not null as the optional texts do.
        for (double d : r.paperCorners.value_or(QList<double>())) {
            corners.append(d);
        }
        return {{"id", r.id},
                {"studentNumber", r.studentNumber},
                {"studentName", r.studentName},
                {"booklet", r.booklet},
                {"tcKimlikNo", nullable(r.tcKimlikNo)},
                {"choices", choices},
                {"sections", r.sections.size()},
                {"openStrips", open},
                {"cornersSource", nullable(r.cornersSource)},
                {"paperCorners", corners},
                {"engineNote", r.engineNote},
                {"imagePath", r.imagePath},
                {"overlayImagePath", nullable(r.overlayImagePath)},
                {"synced", r.synced}};
    }
    return {};
}

QString ReviewTesting::findResult(VelumoStore* store, int openStrips, int sections) const {
    for (const OmrSheetResult& r : store->results()) {
        // openStrips is a minimum but sections an exact number: (1, -1) finds the first sheet with
        // an open strip, (0, 2) the first with exactly two sections.
        if (r.openSuspectStrips().size() >= openStrips && (sections < 0 || r.sections.size() == sections)) {
            return r.id;
        }
    }
    return QString();
}

QString ReviewTesting::markJson(VelumoStore* store, const QString& id) const {
    // The template is the one active at this call, which need not be the one the sheet was scanned
    // with.
    const ExamTemplate t = store->activeTemplate();
    for (const OmrSheetResult& r : store->results()) {
        if (r.id == id) {
            return QString::fromStdString(r.toMarkJson(t.templateId, t.templateTitle).dump(2));
        }
    }
    return QString();
}

void ReviewTesting::answerSaves(ResultEditController* controller, const QString& path) {
    controller->setSavePathAsker(new FixedSavePathAsker(path));
}

QString ReviewTesting::readFile(const QString& path) const {
    QFile file(path);
    // A file that cannot be opened gives the same empty string as an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ReviewTesting::writeFile(const QString& path, const QString& text) const {
    QFile file(path);
    // write returns -1 on failure and otherwise the byte count, so writing an empty text (0 bytes)
    // counts as success.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

bool ReviewTesting::removeFile(const QString& path) const {
    return QFile::remove(path);
}

QString ReviewTesting::tempPath(const QString& name) const {
    return m_dir->filePath(name);
}

bool ReviewTesting::writeBlankPage(const QString& path) const {
    QImage page(900, 1270, QImage::Format_Grayscale8);
    page.fill(255);
    return page.save(path, "PNG");
}
