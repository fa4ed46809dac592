#pragma once
// The life of one image on the single-image scan screen: picking it, finding the paper, moving the
// four corners, flattening, reading and handing the result to the store. No view code: the screen
// renders the properties below and calls the operations.
//
// Every long step runs guarded (busyLabel set, message cleared; a failure becomes the message and is
// never passed on). Reads run in the engine's process or the on-device reader's worker, never here.

#include "app/bootstrap/velumo_store.h"
#include "single_image_scan_port.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "scan_dialogs.h"

class SingleImageScanController : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class ScanStageMode { corners, flat, overlay };
    Q_ENUM(ScanStageMode)

private:
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Answers for the picker in scripted runs; none means the platform's dialog.
    Q_PROPERTY(PresetDialogs* presetDialogs READ presetDialogs WRITE setPresetDialogs NOTIFY storeChanged)
    // Where to look for the engine (relative to the working folder); empty: beside the program.
    Q_PROPERTY(QString engineDir READ engineDir WRITE setEngineDir NOTIFY storeChanged)
    // The active template's title, for the title bar.
    Q_PROPERTY(QString templateTitle READ templateTitle NOTIFY changed)

    Q_PROPERTY(QString imagePath READ imagePath NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(bool hasDetection READ hasDetection NOTIFY changed)
    Q_PROPERTY(QString previewPath READ previewPath NOTIFY changed)
    Q_PROPERTY(double previewAspect READ previewAspect NOTIFY changed)
    Q_PROPERTY(QString cornersSource READ cornersSource NOTIFY changed)
    Q_PROPERTY(QVariantList corners READ cornersList NOTIFY changed)
    Q_PROPERTY(bool hasCorners READ hasCorners NOTIFY changed)
    Q_PROPERTY(bool hasDetectedCorners READ hasDetectedCorners NOTIFY changed)
    Q_PROPERTY(bool cornersEdited READ cornersEdited NOTIFY changed)
    Q_PROPERTY(QString flatImagePath READ flatImagePath NOTIFY changed)
    Q_PROPERTY(bool flatStale READ flatStale NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(bool resultStale READ resultStale NOTIFY changed)
    Q_PROPERTY(QString overlayImagePath READ overlayImagePath NOTIFY changed)
    Q_PROPERTY(ScanStageMode view READ view NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool canStep READ canStep NOTIFY changed)
    Q_PROPERTY(bool canReset READ canReset NOTIFY changed)
    // The stage's view switch: {value, label, enabled}.
    Q_PROPERTY(QVariantList viewSegments READ viewSegments NOTIFY changed)
    // The hint beside the switch and whether it is a warning.
    Q_PROPERTY(QString stageHint READ stageHint NOTIFY changed)
    Q_PROPERTY(bool stageHintWarns READ stageHintWarns NOTIFY changed)
    Q_PROPERTY(QString sourcePillLabel READ sourcePillLabel NOTIFY changed)
    Q_PROPERTY(int sourcePillTone READ sourcePillTone NOTIFY changed)
    Q_PROPERTY(QString dockPillLabel READ dockPillLabel NOTIFY changed)
    Q_PROPERTY(int dockPillTone READ dockPillTone NOTIFY changed)
    // The stored version of the result read here (edits elsewhere show), as ScanResultCard's map;
    // empty without a result.
    Q_PROPERTY(QVariantMap liveResultCard READ liveResultCard NOTIFY changed)
    Q_PROPERTY(QString liveResultId READ liveResultId NOTIFY changed)

public:
    explicit SingleImageScanController(QObject* parent = nullptr);
    ~SingleImageScanController() override;

    // Corner constants, normalised.
    static QList<PaperCorner> fallbackCorners();
    static QList<PaperCorner> fullFrameCorners();
    static constexpr int kFallbackPreviewWidth = 1000;
    static constexpr int kFallbackPreviewHeight = 1414;
    // The first frame's pixel size of the file, or 1000 × 1414 when it cannot be decoded.
    static QSize _probeImageSize(const QString& path);

    // Tests give their own picker and source.
    void setPort(std::shared_ptr<ISingleImageScanPort> port) {
        m_port = std::move(port);
        m_portGiven = m_port != nullptr;
    }

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    PresetDialogs* presetDialogs() const { return m_presetDialogs; }
    void setPresetDialogs(PresetDialogs* dialogs);
    QString engineDir() const { return m_engineDir; }
    QString templateTitle() const { return m_store ? m_store->activeTemplate().templateTitle : QString(); }
    void setEngineDir(const QString& dir);

    QString imagePath() const { return m_imagePath.value_or(QString()); }
    bool hasImage() const { return m_imagePath.has_value(); }
    QString fileName() const;
    bool hasDetection() const { return m_detection.has_value(); }
    const std::optional<PaperDetection>& detection() const { return m_detection; }
    QString previewPath() const { return m_detection ? m_detection->sourcePreviewPath : QString(); }
    // previewWidth / previewHeight; the fallback size's ratio when the engine gave no size.
    double previewAspect() const;
    QString cornersSource() const { return m_detection ? m_detection->cornersSource : QString(); }
    std::optional<QList<PaperCorner>> corners() const;
    QVariantList cornersList() const;
    bool hasCorners() const { return m_corners != nullptr; }
    bool hasDetectedCorners() const { return m_detectedCorners != nullptr; }
    // Both set and not the same list (after detection and "Otomatik" they are the same one).
    bool cornersEdited() const { return m_corners && m_detectedCorners && m_corners != m_detectedCorners; }
    QString flatImagePath() const { return m_flatImagePath.value_or(QString()); }
    bool hasFlatImage() const { return m_flatImagePath.has_value(); }
    bool flatStale() const { return m_flatStale; }
    bool hasResult() const { return m_result.has_value(); }
    const std::optional<OmrSheetResult>& result() const { return m_result; }
    bool resultStale() const { return m_resultStale; }
    QString overlayImagePath() const;
    ScanStageMode view() const { return m_view; }
    bool busy() const { return m_busyLabel.has_value(); }
    QString busyLabel() const { return m_busyLabel.value_or(QString()); }
    QString message() const { return m_message.value_or(QString()); }
    bool canStep() const { return !busy() && hasCorners(); }
    bool canReset() const { return !busy() && hasDetectedCorners(); }
    QVariantList viewSegments() const;
    QString stageHint() const;
    bool stageHintWarns() const;
    QString sourcePillLabel() const;
    int sourcePillTone() const;
    QString dockPillLabel() const;
    int dockPillTone() const;
    // The store's result with the id of the one read here, else that one itself.
    std::optional<OmrSheetResult> liveResult() const;
    QVariantMap liveResultCard() const;
    QString liveResultId() const { return m_result ? m_result->id : QString(); }

    // ---- operations (the tasks end when the step has finished) ----
    QCoro::Task<void> pickImage();
    QCoro::Task<void> loadImage(QString path);
    QCoro::Task<void> flatten();
    QCoro::Task<std::optional<OmrSheetResult>> readSheet();
    void updateCorners(QList<PaperCorner> corners);
    Q_INVOKABLE void resetCorners();
    Q_INVOKABLE void setFullFrameCorners();
    Q_INVOKABLE void setView(int mode);

    // For QML: start the step; readSheet ends in readFinished.
    Q_INVOKABLE void startPick();
    Q_INVOKABLE void startLoad(const QString& path);
    Q_INVOKABLE void startFlatten();
    Q_INVOKABLE void startRead();
    // Four {x, y} points (QPointF or objects with x and y).
    Q_INVOKABLE void updateCornerList(const QVariantList& corners);

signals:
    void changed();
    void storeChanged();
    // A read step ended; with a result, snackText is what the screen shows.
    void readFinished(bool ok, const QString& snackText);

private:
    using Corners = std::shared_ptr<const QList<PaperCorner>>;
    QCoro::Task<void> _runGuarded(QString label, std::function<QCoro::Task<void>()> step);
    std::shared_ptr<ISingleImageScanPort> port();
    void notify() { emit changed(); }

    QPointer<VelumoStore> m_store;
    QPointer<PresetDialogs> m_presetDialogs;
    QString m_engineDir;
    std::shared_ptr<ISingleImageScanPort> m_port;
    bool m_portGiven = false;

    std::optional<QString> m_imagePath;
    std::optional<PaperDetection> m_detection;
    Corners m_corners;
    Corners m_detectedCorners;
    std::optional<QString> m_flatImagePath;
    bool m_flatStale = false;
    std::optional<OmrSheetResult> m_result;
    bool m_resultStale = false;
    ScanStageMode m_view = ScanStageMode::corners;
    std::optional<QString> m_busyLabel;
    std::optional<QString> m_message;
};
