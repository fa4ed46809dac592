/*
 * Drives the scan of one photo: pick or load an image, find the paper, let the user move the
 * corners, flatten the sheet and read the marks. Engine and dialogs are reached through one port,
 * and the engine steps run inside _runGuarded(), which handles the busy label and the error
 * message. loadImage() drops the previous photo's state; flatten() and readSheet() then work from
 * the path and corners it left. Corner changes mark the flat image and the result as stale instead
 * of dropping them. A step can outlast the controller, so code after a wait checks a QPointer
 * before touching members.
 */
#include "single_image_scan_controller.h"

#include "upright_image_size.h"

#include "design_system/components/pill_tone.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "scan_dialogs.h"
#include "scan_texts.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <exception>

namespace {

QList<PaperCorner> cornersOf(std::initializer_list<std::pair<double, double>> points) {
    QList<PaperCorner> out;
    for (const auto& [x, y] : points) {
        out.append(PaperCorner{x, y});
    }
    return out;
}

// Rethrowing is the way to reach the type behind an exception_ptr, which must not be null. The
// handler for SingleImageScanException stays first, so its message is shown without the prefix for
// unexpected errors.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SingleImageScanException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("Beklenmeyen hata: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Beklenmeyen hata: bilinmeyen hata");
    }
}

// The reason inside the detection-failure sentence: the exception's own message or the error's text.
QString reasonText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SingleImageScanException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("bilinmeyen hata");
    }
}

} // namespace

SingleImageScanController::SingleImageScanController(QObject* parent) : QObject(parent) {}

SingleImageScanController::~SingleImageScanController() = default;

// Corners run clockwise from the top left, as fractions of the picture: on one 1000 pixels wide, x
// goes from 60 to 940. fullFrameCorners() keeps the same order with a narrower margin, 20 to 980.
QList<PaperCorner> SingleImageScanController::fallbackCorners() {
    return cornersOf({{0.06, 0.06}, {0.94, 0.06}, {0.94, 0.94}, {0.06, 0.94}});
}

QList<PaperCorner> SingleImageScanController::fullFrameCorners() {
    return cornersOf({{0.02, 0.02}, {0.98, 0.02}, {0.98, 0.98}, {0.02, 0.98}});
}

QSize SingleImageScanController::_probeImageSize(const QString& path) {
    // Upright, as the stage shows the photo (a quarter turn from EXIF swaps the sides).
    return uprightImageSize(path).value_or(QSize(kFallbackPreviewWidth, kFallbackPreviewHeight));
}

void SingleImageScanController::setStore(VelumoStore* store) {
    if (m_store == store) {
        return;
    }
    if (m_store) {
        disconnect(m_store, nullptr, this, nullptr);
    }
    m_store = store;
    if (m_store) {
        // The result card follows edits of the stored result.
        connect(m_store, &VelumoStore::changed, this, &SingleImageScanController::changed);
    }
    emit storeChanged();
    notify();
}

void SingleImageScanController::setPresetDialogs(PresetDialogs* dialogs) {
    m_presetDialogs = dialogs;
    // The cached port holds the dialogs it was built with, so it is dropped and port() builds a
    // new one on the next use. A port marked by m_portGiven stays. A step already running is not
    // disturbed, as it holds its own shared pointer.
    if (!m_portGiven) {
        m_port.reset();
    }
    emit storeChanged();
}

void SingleImageScanController::setEngineDir(const QString& dir) {
    m_engineDir = dir;
    if (!m_portGiven) {
        m_port.reset();
    }
    emit storeChanged();
}

// Builds the port on first use and keeps it until a setter drops it, so the dialogs and the engine
// directory can be set in either order.
std::shared_ptr<ISingleImageScanPort> SingleImageScanController::port() {
    if (m_port) {
        return m_port;
    }
    const QString dir = m_engineDir.isEmpty() ? QString() : QDir::current().absoluteFilePath(m_engineDir);
    m_port = std::make_shared<SourceScanPort>(SingleImageScanSource(VisionEngineResolver(dir)),
                                              dialogsOrPlatform(m_presetDialogs));
    return m_port;
}

QString SingleImageScanController::fileName() const {
    return scan_texts::fileNameOf(imagePath());
}

double SingleImageScanController::previewAspect() const {
    if (m_detection && m_detection->previewWidth > 0 && m_detection->previewHeight > 0) {
        // The cast comes before the division: 3000 by 4000 gives 0.75, where whole numbers would
        // give 0.
        return static_cast<double>(m_detection->previewWidth) / m_detection->previewHeight;
    }
    // An engine answer without a preview size: the editor still needs a positive ratio; the sheet's
    // own A4 proportion is the best guess.
    return static_cast<double>(kFallbackPreviewWidth) / kFallbackPreviewHeight;
}

std::optional<QList<PaperCorner>> SingleImageScanController::corners() const {
    return m_corners ? std::optional<QList<PaperCorner>>(*m_corners) : std::nullopt;
}

QVariantList SingleImageScanController::cornersList() const {
    QVariantList out;
    if (m_corners) {
        for (const PaperCorner& c : *m_corners) {
            out << QPointF(c.x, c.y);
        }
    }
    return out;
}

QString SingleImageScanController::overlayImagePath() const {
    return m_result && m_result->overlayImagePath ? *m_result->overlayImagePath : QString();
}

QVariantList SingleImageScanController::viewSegments() const {
    auto segment = [](ScanStageMode mode, const char* label, bool enabled) {
        // The number is the form setView() takes. The labels are narrow literals with Turkish
        // letters, hence fromUtf8().
        return QVariantMap{{QStringLiteral("value"), static_cast<int>(mode)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("enabled"), enabled}};
    };
    return {segment(ScanStageMode::corners, "Köşeler", true),
            segment(ScanStageMode::flat, "Düz", hasFlatImage()),
            segment(ScanStageMode::overlay, "Okuma", !overlayImagePath().isEmpty())};
}

// The flat and overlay views have a hint only while their picture is older than the corners; an
// empty string means there is nothing to say.
QString SingleImageScanController::stageHint() const {
    switch (m_view) {
    case ScanStageMode::flat:
        return m_flatStale ? QStringLiteral("Köşeler değişti — güncel görüntü için tekrar Düzleştir") : QString();
    case ScanStageMode::overlay:
        return m_resultStale ? QStringLiteral("Köşeler değişti — güncel sonuç için tekrar Oku") : QString();
    case ScanStageMode::corners:
        break;
    }
    return QStringLiteral("Turuncu köşeleri kağıdın 4 köşesine sürükleyin");
}

bool SingleImageScanController::stageHintWarns() const {
    return m_view != ScanStageMode::corners;
}

QString SingleImageScanController::sourcePillLabel() const {
    return m_detection ? scan_texts::sidePanelSourceLabel(m_detection->cornersSource) : QString();
}

int SingleImageScanController::sourcePillTone() const {
    const bool none = m_detection && m_detection->cornersSource == QLatin1String("none");
    return static_cast<int>(none ? PillTone::warn : PillTone::ok);
}

QString SingleImageScanController::dockPillLabel() const {
    // The checks run by urgency: message, result, still waiting, source of the corners.
    // dockPillTone() uses the same order, and the two must be changed together or text and colour
    // disagree.
    if (m_message) {
        return QStringLiteral("Uyarı · Detay için açın");
    }
    if (const auto live = liveResult()) {
        return QStringLiteral("%1 işaret · Net %2").arg(live->markedCount()).arg(scan_texts::twoDecimals(live->netScore));
    }
    if (!m_detection) {
        return QStringLiteral("Hazırlanıyor...");
    }
    return scan_texts::dockSourceLabel(m_detection->cornersSource);
}

int SingleImageScanController::dockPillTone() const {
    if (m_message) {
        return static_cast<int>(PillTone::warn);
    }
    if (m_result) {
        return static_cast<int>(PillTone::ok);
    }
    if (!m_detection) {
        return static_cast<int>(PillTone::info);
    }
    return sourcePillTone();
}

// Looks the last result up in the store by id, so that edits made there show. Without a store, or
// once the entry is gone from it, the controller's own copy is returned.
std::optional<OmrSheetResult> SingleImageScanController::liveResult() const {
    if (!m_result) {
        return std::nullopt;
    }
    if (m_store) {
        for (const OmrSheetResult& stored : m_store->results()) {
            if (stored.id == m_result->id) {
                return stored;
            }
        }
    }
    return m_result;
}

QVariantMap SingleImageScanController::liveResultCard() const {
    const auto live = liveResult();
    return live ? scan_texts::resultCard(*live) : QVariantMap();
}

// ---- steps ----

QCoro::Task<void> SingleImageScanController::_runGuarded(QString label, std::function<QCoro::Task<void>()> step) {
    QPointer<SingleImageScanController> self(this);
    m_busyLabel = label;
    // Cleared before the step and not after it, so a message that the step itself sets, as in
    // loadImage(), survives.
    m_message.reset();
    notify();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = step();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return; // the screen closed meanwhile: nothing to show
    }
    if (failure) {
        m_message = errorText(failure);
    }
    // Label and message change before one notification, so the screen goes from busy straight to
    // the outcome.
    m_busyLabel.reset();
    notify();
}

QCoro::Task<void> SingleImageScanController::pickImage() {
    if (busy()) {
        co_return;
    }
    QPointer<SingleImageScanController> self(this);
    std::shared_ptr<ISingleImageScanPort> source = port();
    m_busyLabel = QStringLiteral("Görsel seçiliyor...");
    notify();
    std::optional<QString> picked;
    try {
        QCoro::Task<std::optional<QString>> asking = source->pickImageFile();
        picked = co_await asking;
    } catch (...) {
        if (self) {
            // The label is taken back before the error goes on to startPick(), or the screen would
            // stay busy.
            m_busyLabel.reset();
            notify();
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    // The picker's label ends here; loadImage() sets its own. A cancelled dialog leaves image,
    // corners and result as they were.
    m_busyLabel.reset();
    notify();
    if (picked) {
        QCoro::Task<void> loading = loadImage(*picked);
        co_await loading;
    }
}

QCoro::Task<void> SingleImageScanController::loadImage(QString path) {
    m_imagePath = path;
    m_detection.reset();
    m_corners.reset();
    m_detectedCorners.reset();
    m_flatImagePath.reset();
    m_result.reset();
    m_message.reset();
    m_view = ScanStageMode::corners;
    notify();

    QPointer<SingleImageScanController> self(this);
    std::shared_ptr<ISingleImageScanPort> source = port();
    // The step captures copies and a guarded pointer instead of this, because the controller can
    // be destroyed while the engine works.
    QCoro::Task<void> guarded = _runGuarded(QStringLiteral("Kağıt algılanıyor..."), [self, source, path]() -> QCoro::Task<void> {
        std::optional<PaperDetection> detection;
        std::exception_ptr failure;
        try {
            QCoro::Task<PaperDetection> detecting = source->detectPaper(path, std::nullopt);
            detection = co_await detecting;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (detection) {
            self->m_detection = *detection;
            self->m_corners = std::make_shared<const QList<PaperCorner>>(detection->corners);
            // Both pointers share one constant list. A later move of a corner puts a new list into
            // m_corners, so m_detectedCorners keeps what resetCorners() returns to.
            self->m_detectedCorners = self->m_corners;
            self->m_flatImagePath = detection->flatImagePath.isEmpty() ? std::nullopt
                                                                        : std::optional<QString>(detection->flatImagePath);
            self->m_flatStale = false;
            if (detection->cornersSource == QLatin1String("none")) {
                self->m_message = QStringLiteral("Kağıt kenarları otomatik bulunamadı. Köşeleri elle kağıdın "
                                                 "köşelerine sürükleyin.");
            }
            co_return;
        }
        // Detection never blocks the user: the fallback corners go on the picture itself.
        const QSize size = _probeImageSize(path);
        // Built by hand so that the rest of the controller sees an ordinary detection. The size is
        // probed from the photo itself, which previewAspect() then uses, and the source "none"
        // gives the pill its warning tone.
        PaperDetection fallback{.sourcePreviewPath = path,
                                .flatImagePath = QString(),
                                .corners = fallbackCorners(),
                                .cornersSource = QStringLiteral("none"),
                                .previewWidth = size.width(),
                                .previewHeight = size.height()};
        self->m_detection = fallback;
        self->m_corners = std::make_shared<const QList<PaperCorner>>(fallback.corners);
        self->m_detectedCorners = self->m_corners;
        self->m_flatImagePath.reset();
        self->m_flatStale = true;
        self->m_message = QStringLiteral("Otomatik algılama yapılamadı (%1). Köşeleri elle yerleştirip Düzleştir "
                                         "veya Oku'ya basabilirsiniz.")
                              .arg(reasonText(failure));
    });
    co_await guarded;
}

QCoro::Task<void> SingleImageScanController::flatten() {
    if (!m_imagePath || !m_corners) {
        co_return;
    }
    QPointer<SingleImageScanController> self(this);
    std::shared_ptr<ISingleImageScanPort> source = port();
    const QString path = *m_imagePath;
    const QList<PaperCorner> given = *m_corners;
    QCoro::Task<void> guarded = _runGuarded(QStringLiteral("Düzleştiriliyor..."), [self, source, path, given]() -> QCoro::Task<void> {
        // There is no try block here: a failure goes to _runGuarded(), and the earlier flat image,
        // its stale flag and the view stay as they were.
        QCoro::Task<PaperDetection> detecting = source->detectPaper(path, given);
        const PaperDetection flat = co_await detecting;
        if (!self) {
            co_return;
        }
        self->m_flatImagePath = flat.flatImagePath;
        self->m_flatStale = false;
        self->m_view = ScanStageMode::flat;
    });
    co_await guarded;
}

// Corners are optional here, unlike in flatten(): without them the port is given nullopt. The
// result is also returned to the caller, as nullopt when there is no image or the read failed.
QCoro::Task<std::optional<OmrSheetResult>> SingleImageScanController::readSheet() {
    if (!m_imagePath) {
        co_return std::nullopt;
    }
    QPointer<SingleImageScanController> self(this);
    QPointer<VelumoStore> store = m_store;
    std::shared_ptr<ISingleImageScanPort> source = port();
    const QString path = *m_imagePath;
    const std::optional<QList<PaperCorner>> given = corners();
    // The step returns void, so its result travels through this shared slot, which does not depend
    // on the controller's lifetime. It stays empty when the read throws.
    auto read = std::make_shared<std::optional<OmrSheetResult>>();
    QCoro::Task<void> guarded = _runGuarded(QStringLiteral("Okunuyor..."), [self, store, source, path, given, read]() -> QCoro::Task<void> {
        const ExamTemplate examTemplate = store ? store->activeTemplate() : ExamTemplate{};
        const qsizetype count = store ? store->results().size() : 0;
        // With 3 stored results this is "10004"; without a store it is "10001".
        const QString defaultNumber = QString::number(count + 10001);
        QCoro::Task<OmrSheetResult> reading = source->readSheet(given, path, defaultNumber, examTemplate);
        OmrSheetResult result = co_await reading;
        // A read that ends after the screen closed still belongs in the store.
        if (store) {
            store->addResult(result);
        }
        *read = result;
        if (!self) {
            co_return;
        }
        self->m_result = result;
        self->m_resultStale = false;
        // A result that brings its own flat image replaces the one shown so far; otherwise that
        // image and its stale flag stay.
        if (result.flatImagePath) {
            self->m_flatImagePath = *result.flatImagePath;
            self->m_flatStale = false;
        }
        self->m_view = ScanStageMode::overlay;
    });
    co_await guarded;
    co_return *read;
}

void SingleImageScanController::updateCorners(QList<PaperCorner> corners) {
    m_corners = std::make_shared<const QList<PaperCorner>>(std::move(corners));
    m_flatStale = true;
    // With no result there is nothing that could be out of date, and the overlay hint stays off.
    m_resultStale = m_result.has_value();
    notify();
}

void SingleImageScanController::resetCorners() {
    if (!m_detectedCorners) {
        return;
    }
    m_corners = m_detectedCorners;
    m_flatStale = true;
    m_resultStale = m_result.has_value();
    m_view = ScanStageMode::corners;
    notify();
}

void SingleImageScanController::setFullFrameCorners() {
    // Works before a detection too, and leaves m_detectedCorners alone, so resetCorners() can go
    // back from here.
    m_corners = std::make_shared<const QList<PaperCorner>>(fullFrameCorners());
    m_flatStale = true;
    m_resultStale = m_result.has_value();
    m_view = ScanStageMode::corners;
    notify();
}

void SingleImageScanController::setView(int mode) {
    const auto next = static_cast<ScanStageMode>(mode);
    // Numbers outside 0 to 2 name no view and are ignored; so is the current view, which saves a
    // notification.
    if (mode < 0 || mode > 2 || next == m_view) {
        return;
    }
    m_view = next;
    notify();
}

// ---- QML entry points: the tasks run on, the screen follows the notifications ----

namespace {
QCoro::Task<void> startDetached(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (...) {
        // _runGuarded turns every step failure into the message; nothing reaches here.
    }
}
} // namespace

void SingleImageScanController::startPick() {
    // The pointer is passed as an argument and not captured: the lambda object is gone once this
    // statement ends, while arguments are kept in the coroutine's frame.
    [](QPointer<SingleImageScanController> self) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> picking = self->pickImage();
            co_await picking;
        } catch (const std::exception& error) {
            // The picker could not open at all (no dialog program): say so where the screen shows
            // its warnings, instead of a button that silently does nothing.
            if (self) {
                self->m_message = QStringLiteral("Görsel seçme penceresi açılamadı: ") + QString::fromUtf8(error.what());
                self->notify();
            }
        }
    }(QPointer<SingleImageScanController>(this));
}

void SingleImageScanController::startLoad(const QString& path) {
    startDetached(loadImage(path));
}

void SingleImageScanController::startFlatten() {
    startDetached(flatten());
}

void SingleImageScanController::startRead() {
    QPointer<SingleImageScanController> self(this);
    [](QPointer<SingleImageScanController> self) -> QCoro::Task<void> {
        QCoro::Task<std::optional<OmrSheetResult>> reading = self->readSheet();
        const std::optional<OmrSheetResult> result = co_await reading;
        if (self) {
            // Sent after _runGuarded() has cleared the busy label. A failed read, or one with no
            // image, gives false and an empty text; the reason for a failure is in the message.
            emit self->readFinished(result.has_value(), result ? scan_texts::readSnackText(*result) : QString());
        }
    }(self);
}

void SingleImageScanController::updateCornerList(const QVariantList& corners) {
    QList<PaperCorner> list;
    for (const QVariant& v : corners) {
        const QPointF p = v.toPointF();
        list.append(PaperCorner{p.x(), p.y()});
    }
    // Lists of another length are ignored, so this entry point cannot leave the corners without a
    // full quadrilateral.
    if (list.size() == 4) {
        updateCorners(list);
    }
}
