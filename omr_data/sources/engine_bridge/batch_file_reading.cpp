/*
 * Takes one scan item from its file to an image path, a reading and a progress report.
 * prepareScanItem comes first: an item without a page number keeps its own file as the image,
 * while a PDF or TIFF page is written as a PNG into outDir. readScanItemOnDevice can then read
 * that path, and releasePageImageOfFailure comes last, because it decides by the finished report.
 * Failures travel as objects inside the returned structures, and the only state the steps share is
 * the files on disk.
 */
#include "omr_data/sources/engine_bridge/batch_file_reading.h"

#include "imageio/image_io.h"
#include "omr_data/sources/engine_bridge/pdf_pages.h"
#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_data/sources/mobile_omr/mobile_omr_files.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "omr_domain/failures/system_error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <cerrno>
#include <chrono>
#include <span>

namespace {

qint64 microsecondsNow() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<const OmrFailure> readFailure(const QString& fileName, const QString& reason) {
    return std::make_shared<FileReadFailure>(QStringLiteral("%1 okunamadı: %2").arg(fileName, reason));
}

// A rejected file still tells its pixel size when its header can be read (a GIF named .jpg).
std::optional<QSize> probedSize(const QByteArray& bytes) {
    const auto info = imageio::probeMemory(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                     static_cast<std::size_t>(bytes.size())));
    // A size is given only when both sides are positive, so a failure never carries an empty or
    // negative size.
    if (info && info->width > 0 && info->height > 0) {
        return QSize(info->width, info->height);
    }
    return std::nullopt;
}

bool hasPdfExtension(const QString& path) {
    return path.toLower().endsWith(QStringLiteral(".pdf"));
}

// A page (of a PDF or a multi-page TIFF) goes to the readers as a PNG of its own in the cache, as
// they read files; the name is new and private (see createPrivateFile).
void writePageImage(const BatchFolderScannerSource::ScanItem& item, const QString& outDir, const cv::Mat& page,
                    PreparedScanItem& prepared) {
    // The page index counts from zero and is shown from one: position 4 with page 0 ends in
    // "_4_1.png". TIFF pages get the same "pdf_page" prefix.
    const QString pngPath = QDir(outDir).filePath(QStringLiteral("pdf_page_%1_%2_%3.png")
                                                      .arg(microsecondsNow())
                                                      .arg(item.position)
                                                      .arg(*item.pdfPage + 1));
    std::string writeError;
    // The order matters: the private file must exist before the pixels go into it, and writePng is
    // not tried when creating it failed.
    if (!mobile_omr::createPrivateFile(pngPath) ||
        !imageio::writePng(QFile::encodeName(pngPath).toStdString(), page, &writeError)) {
        QFile::remove(pngPath);
        prepared.failure = readFailure(item.fileName, QStringLiteral("sayfa görüntüsü önbelleğe yazılamadı: ") +
                                                          QDir::toNativeSeparators(pngPath));
        return;
    }
    // Set only once the PNG is written, so a failed item keeps an empty path and leaves nothing to
    // release later.
    prepared.imagePath = QDir::toNativeSeparators(pngPath);
}

} // namespace

QString batchResultId(const QString& path, int position) {
    // Pages of one file share the path and may be handled within the same microsecond; the
    // position then keeps their ids apart.
    return path + u'_' + QString::number(microsecondsNow()) + u'_' + QString::number(position);
}

QString batchStudentLabel(const BatchFolderScannerSource::ScanItem& item) {
    const QString label = BatchFolderScannerSource::_cleanStudentLabel(QFileInfo(item.path).fileName());
    return item.pdfPage ? label + QStringLiteral(" (sayfa %1)").arg(*item.pdfPage + 1) : label;
}

PreparedScanItem prepareScanItem(const BatchFolderScannerSource::ScanItem& item, const QString& outDir) {
    PreparedScanItem prepared;
    QFile file(item.path);
    // Cleared first so that an old error number from an earlier call is not reported as the
    // reason; EIO stands in when the open fails without setting one.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        prepared.failure = readFailure(item.fileName, systemErrorReason(errno != 0 ? errno : EIO));
        return prepared;
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the bytes alone cannot show a read that
    // broke off halfway.
    if (file.error() != QFileDevice::NoError) {
        prepared.failure = readFailure(item.fileName, systemErrorReason(errno != 0 ? errno : EIO));
        return prepared;
    }
    // Stored before the checks below, so a rejected file still reports its size.
    prepared.bytes = bytes.size();
    if (!BatchFolderScannerSource::_hasValidHeader(bytes)) {
        prepared.failure =
            std::make_shared<DecodeFailure>(DecodeFailure::defaultMessage(), probedSize(bytes));
        return prepared;
    }
    // Without a page number the whole file is the image. That cannot work for a PDF, which has to
    // be rendered page by page, so it ends as a failure here.
    if (!item.pdfPage) {
        if (hasPdfExtension(item.path)) {
            // Planning could not open it (damaged, encrypted or without pages).
            prepared.failure = std::make_shared<DecodeFailure>(
                QStringLiteral("PDF açılamadı (bozuk, şifreli ya da sayfasız)."));
            return prepared;
        }
        prepared.imagePath = item.path;
        return prepared;
    }

    // A page number alone does not tell a PDF from a multi-page TIFF; the extension chooses
    // between rendering and decoding.
    if (hasPdfExtension(item.path)) {
        QString error;
        // Renders from the bytes already in memory; an empty matrix means failure, with the reason
        // in error.
        const cv::Mat page = renderPdfPageGrey(bytes, *item.pdfPage, &error);
        if (page.empty()) {
            prepared.failure = readFailure(item.fileName, error);
            return prepared;
        }
        writePageImage(item, outDir, page, prepared);
        return prepared;
    }
    // A page of a multi-page TIFF, turned upright by its own orientation tag.
    imageio::DecodeOptions options;
    options.page = *item.pdfPage;
    const imageio::DecodeResult decoded = imageio::decodeMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
        options);
    if (!decoded) {
        prepared.failure = std::make_shared<DecodeFailure>(mobile_omr::decodeFailureMessage(decoded.error));
        return prepared;
    }
    writePageImage(item, outDir, decoded.image->pixels, prepared);
    return prepared;
}

void releasePageImageOfFailure(const BatchFolderScannerSource::ScanItem& item, const PreparedScanItem& prepared,
                               const QString& outDir, const BatchScanFileProgress& progress) {
    // The page number check protects the user's file: for an item without one, imagePath is the
    // scanned file itself and not a cached copy. The empty path check skips items whose
    // preparation failed.
    if (item.pdfPage && !progress.result && !prepared.imagePath.isEmpty()) {
        removeCacheImages(outDir, {prepared.imagePath});
    }
}

OnDeviceReading readScanItemOnDevice(const QString& outDir, const QString& imagePath,
                                     const ExamTemplate& examTemplate) {
    OnDeviceReading reading;
    const QString fileName = QFileInfo(imagePath).fileName();
    try {
        OmrSheetResult result =
            MobileOmrProcessor::readSheetSync(outDir, std::nullopt, imagePath, QString(), examTemplate);
        // The reader reads no identity: its fixed name and booklet would pass for a read value.
        result.studentNumber = QString();
        result.booklet = QStringLiteral("-");
        reading.result = std::move(result);
    } catch (const SingleImageScanException& error) {
        // The file is opened again only to find its pixel size for the failure; the first 65,536
        // bytes are read, not the whole image.
        QFile file(imagePath);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
        reading.failure = std::make_shared<DecodeFailure>(error.message(), probedSize(head));
    } catch (const std::exception& error) {
        reading.failure = readFailure(fileName, QString::fromUtf8(error.what()));
    }
    return reading;
}

// Leaves result and failure unset for the caller to fill in. For page index 2 of "a.pdf" the name
// becomes "a.pdf (sayfa 3)", while pdfPage stays 2.
BatchScanFileProgress batchProgressOf(const BatchFolderScannerSource::ScanItem& item, qint64 bytes) {
    BatchScanFileProgress progress;
    progress.path = item.path;
    progress.fileName =
        item.pdfPage ? item.fileName + QStringLiteral(" (sayfa %1)").arg(*item.pdfPage + 1) : item.fileName;
    progress.bytes = bytes;
    progress.pdfPage = item.pdfPage;
    // Zero marks an item that is a whole file and not a page.
    progress.pdfPageCount = item.pdfPage ? item.pageCount : 0;
    return progress;
}

BatchScanFileProgress cacheFailureReport(const BatchFolderScannerSource::ScanItem& item, const QString& problem) {
    // The size is 0 because the item's file was never opened.
    BatchScanFileProgress report = batchProgressOf(item, 0);
    report.failure = std::make_shared<FileReadFailure>(problem);
    return report;
}
