#include "bubblescope/engine_run.h"

#include "bubblescope/output_files.h"
#include "bubblescope/overlay.h"
#include "bubblescope/paper_finder.h"
#include "bubblescope/paper_from_form.h"
#include "bubblescope/sheet_identity.h"
#include "bubblescope/sheet_reader.h"
#include "identity/orientation.h"
#include "identity/printed_layout.h"
#include "imageio/image_io.h"

#include <cmath>
#include <filesystem>
#include <malloc.h>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace bubblescope {
namespace {

RunOutcome statusError(const std::string& message) {
    return {errorJson(message), 0, {}};
}

std::string decodeMessage(const imageio::DecodeResult& decoded, const std::string& path,
                          const DecodeTuning& tuning) {
    switch (decoded.error) {
    case imageio::DecodeError::unreadable: {
        std::error_code ec;
        return std::filesystem::exists(path, ec) ? "Dosya okunamadı: " + path : "Dosya bulunamadı: " + path;
    }
    case imageio::DecodeError::tooLarge:
        // The decoders check the header's size before any pixel buffer exists; a header that gives no
        // size at all is reported as corrupt, so this is a real size above the limit.
        return "Görsel çok büyük: en fazla " + std::to_string(tuning.maxPixels / 1'000'000) +
               " megapiksel okunabilir.";
    case imageio::DecodeError::damaged:
        return "Görsel bozuk: görüntü verisi hasarlı ya da eksik (dosya kesik ya da değişmiş).";
    case imageio::DecodeError::unsupported:
    case imageio::DecodeError::corrupt:
    case imageio::DecodeError::none:
        break;
    }
    return "decode_failed";
}

struct Written {
    std::string path;
    std::string error;
};

// `image` is a cv::Mat or imageio::YccPlanes.
template <typename Picture>
Written writeImage(const std::string& dir, const std::string& prefix, const Picture& image, int quality) {
    const auto path = reserveImagePath(dir, prefix, "jpg");
    if (!path) {
        return {{}, "Çıktı klasörüne yazılamıyor: " + dir};
    }
    std::string detail;
    if (!imageio::writeJpeg(*path, image, quality, &detail)) {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
        return {{}, "Görsel kaydedilemedi: " + *path};
    }
    return {*path, {}};
}

cv::Mat toGrey(const cv::Mat& image) {
    if (image.channels() == 1) {
        return image;
    }
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

// `image` brought down to `longSide` for looking at (bilinear: a reduction of at most about 1.6 needs
// no area averaging, which costs several times as much at a fractional factor).
cv::Mat shownCopy(const cv::Mat& image, int longSide) {
    const cv::Size size = shownSize(image.size(), longSide);
    if (size == image.size()) {
        return image;
    }
    cv::Mat shown;
    cv::resize(image, shown, size, 0, 0, cv::INTER_LINEAR);
    return shown;
}

// The overlay of a grey flat sheet is drawn on the planes its JPEG stores, which spares the colour
// conversion of a BGR copy and most of the encoder's work.
Written writeOverlay(const std::string& dir, const cv::Mat& flat, const AnswerReading& reading,
                     const EngineOptions& options) {
    if (flat.type() == CV_8UC1) {
        return writeImage(dir, "bubblescope_overlay",
                          drawOverlayPlanes(flat, reading, options.overlayLongSide), options.jpegQuality);
    }
    return writeImage(dir, "bubblescope_overlay", drawOverlay(flat, reading), options.jpegQuality);
}

RunOutcome detect(const cv::Mat& image, const CommandLine& command, const EngineOptions& options) {
    const PaperLocation paper = locatePaper(toGrey(image), command.corners, options);
    const double scale =
        std::min(1.0, static_cast<double>(options.previewLongSide) / std::max(image.cols, image.rows));
    cv::Mat preview = image;
    if (scale < 1.0) {
        cv::resize(image, preview, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    const Written previewFile = writeImage(command.outDir, "bubblescope_src", preview, options.jpegQuality);
    if (!previewFile.error.empty()) {
        return statusError(previewFile.error);
    }
    const FlatSheet flat = flattenSheet(image, paper.pixels, options.flat);
    const Written flatFile = writeImage(command.outDir, "bubblescope_flat", flat.image, options.jpegQuality);
    if (!flatFile.error.empty()) {
        return statusError(flatFile.error);
    }
    return {detectJson(preview.size(), previewFile.path, flatFile.path, paper), 0, {}};
}

// The flat sheet of a paper that fills the frame (a flatbed scan) is the decoded image itself, only
// resampled: searching the decoded image again for a QR code the flat sheet did not show finds nothing
// new and costs a full failed search.
bool coversFrame(const Quad& fractions) {
    const Quad frame = fullFrameQuad(1, 1);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (std::abs(fractions[i].x - frame[i].x) > 0.005f ||
            std::abs(fractions[i].y - frame[i].y) > 0.005f) {
            return false;
        }
    }
    return true;
}

// The turn that undoes `turn`: a quarter one way is three quarters the other.
identity::Turn undoing(identity::Turn turn) {
    return static_cast<identity::Turn>((4 - static_cast<int>(turn)) % 4);
}

// The QR code's corners in the decoded image: read there, or read on the upright flat sheet and taken
// back through its turn and the flattening.
std::optional<std::array<cv::Point2f, 4>> qrOnDecoded(const SheetRead& sheet, const FlatSheet& flat) {
    if (sheet.qrOnSource) {
        return sheet.qrOnSource;
    }
    if (!sheet.qrOnFlat) {
        return std::nullopt;
    }
    const cv::Matx33d back = flat.toFlat.inv();
    std::array<cv::Point2f, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const cv::Point2f unturned =
            identity::uprightPoint((*sheet.qrOnFlat)[i], sheet.flat.size(), undoing(sheet.turn));
        out[i] = mapPoint(back, unturned);
    }
    return out;
}

// How far the QR code on the upright flat sheet lies from where the form prints it, the largest share
// of the sheet's width or height at any of its corners: a flat sheet cut out of an outline that took
// in the pages under it, or lost a side to a shadow, shows the code away from its printed place even
// where the form's marks still register the answers on it.
double qrOffsetOnFlat(const SheetRead& sheet, const identity::PrintedForm& form) {
    if (!sheet.qrOnFlat || sheet.flat.empty()) {
        return 0;
    }
    const auto printed = identity::cornersOf(form.qr);
    const auto w = static_cast<float>(sheet.flat.cols), h = static_cast<float>(sheet.flat.rows);
    double worst = 0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const cv::Point2f at = (*sheet.qrOnFlat)[i];
        worst = std::max({worst, std::abs(static_cast<double>(at.x / w - printed[i].x)),
                          std::abs(static_cast<double>(at.y / h - printed[i].y))});
    }
    return worst;
}

// A reading on which most questions came out suspect found no answer sheet on that outline (the
// paper search took a page lying under or beside it).
bool foundLittle(const SheetRead& sheet, int questionCount) {
    return 4 * static_cast<long>(sheet.answers.suspects.size()) >= questionCount;
}

// A sheet of our own form whose answers do not register, or whose QR code lies away from its printed
// place on the flat sheet, was most likely cut out wrong (the paper's outline was taken from the pages
// under it, or a shadow's edge). It is read once more on the page the form's QR code and marks place
// in the decoded image, and on the paper search's other outlines; a sheet with no code read whose
// first reading found little is read on those outlines too. A new reading is kept where its answers
// register (on an outline, only where the QR code it shows lies at its printed place); where none
// does, a sheet with no code read keeps an outline that shows the code or reads clearly (below).
// All of this runs only after a first reading that failed.
bool readElsewhere(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                   const FlatTuning& flatTuning, const FlatSheet& flat, PaperLocation& paper,
                   SheetRead& sheet) {
    // A registered sheet is placed again only where its QR code shows the outline wrong; a page filling
    // the frame (a scan) has no other outline to offer.
    if (paper.source == CornersSource::manual || (sheet.answersRegistered && coversFrame(paper.fractions))) {
        return false;
    }
    const auto form =
        sheet.identity.qrCode ? identity::printedFormFromQr(*sheet.identity.qrCode) : std::nullopt;
    if (sheet.identity.qrCode) {
        // A code that names none of our forms leaves nothing to register the answers on.
        if (!form || (sheet.answersRegistered && qrOffsetOnFlat(sheet, *form) <= options.paper.maxQrOffset)) {
            return false;
        }
    } else if (sheet.answersRegistered || coversFrame(paper.fractions) ||
               !foundLittle(sheet, command.questions)) {
        return false;
    }
    const auto qr = form ? qrOnDecoded(sheet, flat) : std::nullopt;
    const auto located = qr ? locateFormOnImage(grey, *form, *qr, options.paper) : std::nullopt;
    std::vector<Quad> outlines =
        coversFrame(paper.fractions) ? std::vector<Quad>{} : otherOutlines(grey, paper.pixels, options.paper);
    // The page as its marks place it first, then with its far side tilted (a timing track fixes only
    // its own side). Where the print places the page about where an outline has it, the outline is the
    // finer of the two (fitted on the paper's edges all round) and is read on first; the other outlines
    // come last.
    struct Try {
        Quad corners;
        bool outline;
    };
    std::vector<Try> tries;
    const double diagonal =
        std::max(cv::norm(paper.pixels[2] - paper.pixels[0]), cv::norm(paper.pixels[3] - paper.pixels[1]));
    if (located) {
        const auto agrees = [&](const Quad& q) {
            return cornerDistance(located->corners, q) <= options.paper.outlineAgreement * diagonal;
        };
        if (!sheet.answersRegistered && agrees(paper.pixels)) {
            tries.push_back({paper.pixels, false});
        }
        for (auto it = outlines.begin(); it != outlines.end();) {
            if (agrees(*it)) {
                // Reported in the page's order, as the print places it.
                tries.push_back({inOrderOf(*it, located->corners), true});
                it = outlines.erase(it);
            } else {
                ++it;
            }
        }
        tries.push_back({located->corners, false});
        for (const Quad& guess : located->farSideGuesses) {
            tries.push_back({guess, false});
        }
    }
    for (const Quad& q : outlines) {
        tries.push_back({q, true});
    }
    // Without a code read before, an outline on whose flat sheet the QR code shows at its printed
    // place is the sheet even where its answers do not register: it is kept, and the page placed
    // once more from that code. Failing that, one on which most questions read clearly (a form not of
    // ours, or ours not guessed) is kept over the first outline, on which little was found.
    struct Found {
        SheetRead sheet;
        FlatSheet flat;
        Quad corners;
    };
    std::optional<Found> coded, readable;
    const bool lost = !sheet.identity.qrCode;
    const auto keep = [&](SheetRead&& read, const Quad& corners) {
        sheet = std::move(read);
        paper.pixels = corners;
        paper.fractions = toFractions(corners, grey.cols, grey.rows);
        paper.source = CornersSource::automatic;
    };
    for (const Try& t : tries) {
        FlatSheet again = flattenSheet(grey, t.corners, flatTuning);
        // Without a code read, the decoded image is given again: the sheet may show its code, or be
        // one of our forms printed for this exam, on the flat sheet of the right outline.
        SheetRead reread = readSheet(again.image, lost ? grey : cv::Mat(), command.questions, command.choices,
                                     options, sheet.identity.qrCode);
        // An outline is kept only where the code it shows (if any) lies at its printed place.
        const auto named = t.outline && reread.qrOnFlat && reread.identity.qrCode
                               ? identity::printedFormFromQr(*reread.identity.qrCode)
                               : std::nullopt;
        const bool qrInPlace = named && qrOffsetOnFlat(reread, *named) <= options.paper.maxQrOffset;
        if (named && !qrInPlace) {
            continue;
        }
        if (reread.answersRegistered) {
            keep(std::move(reread), t.corners);
            return true;
        }
        if (lost && qrInPlace && !coded) {
            coded.emplace(Found{std::move(reread), std::move(again), t.corners});
        } else if (lost && t.outline && !readable && !foundLittle(reread, command.questions)) {
            readable.emplace(Found{std::move(reread), std::move(again), t.corners});
        }
    }
    if (coded) {
        keep(std::move(coded->sheet), coded->corners);
        readElsewhere(grey, command, options, flatTuning, coded->flat, paper, sheet);
        return true;
    }
    if (readable) {
        keep(std::move(readable->sheet), readable->corners);
        return true;
    }
    return false;
}

double longestSide(const Quad& q) {
    double longest = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        longest = std::max(longest, static_cast<double>(cv::norm(q[(i + 1) % q.size()] - q[i])));
    }
    return longest;
}

// The frame decoded again at a larger scale when the paper in it came out too small to read; the
// paper's corners carry over as fractions of the frame. False (nothing changed) when the frame is
// already at full size or the file no longer decodes.
bool decodeSharperForPaper(const std::string& path, const EngineOptions& options,
                           imageio::DecodedImage& image, PaperLocation& paper) {
    const double paperLong = longestSide(paper.pixels);
    const int need = options.decode.minPaperLongSide;
    if (image.scaleDenominator <= 1 || paperLong <= 0 || paperLong >= need) {
        return false;
    }
    imageio::DecodeOptions decode;
    decode.grey = true;
    decode.maxScaleDenominator = image.scaleDenominator / 2;
    decode.minLongSide = static_cast<int>(
        std::ceil(std::max(image.pixels.cols, image.pixels.rows) * static_cast<double>(need) / paperLong));
    decode.maxPixels = options.decode.maxPixels;
    imageio::DecodeResult sharper = imageio::decodeFile(path, decode);
    if (!sharper || sharper.image->pixels.empty() ||
        sharper.image->scaleDenominator >= image.scaleDenominator) {
        return false;
    }
    image = std::move(*sharper.image);
    paper.pixels = fromFractions(paper.fractions, image.pixels.cols, image.pixels.rows);
    return true;
}

RunOutcome read(imageio::DecodedImage& image, const CommandLine& command, const EngineOptions& options,
                std::chrono::steady_clock::time_point started) {
    cv::Mat grey = toGrey(image.pixels);
    PaperLocation paper = locatePaper(grey, command.corners, options);
    FlatTuning flatTuning = options.flat;
    if (decodeSharperForPaper(command.input, options, image, paper)) {
        grey = toGrey(image.pixels);
        flatTuning.maxLongSide = std::min(flatTuning.maxLongSide, options.flat.maxRedecodedLongSide);
    }
    const FlatSheet flat = flattenSheet(grey, paper.pixels, flatTuning);
    SheetRead sheet = readSheet(flat.image, coversFrame(paper.fractions) ? cv::Mat() : grey,
                                command.questions, command.choices, options);
    readElsewhere(grey, command, options, flatTuning, flat, paper, sheet);
    const AnswerReading& reading = sheet.answers;
    const Written flatFile =
        writeImage(command.outDir, "bubblescope_flat", shownCopy(sheet.flat, options.flatImageLongSide),
                   options.jpegQuality);
    if (!flatFile.error.empty()) {
        return statusError(flatFile.error);
    }
    const Written overlayFile = writeOverlay(command.outDir, sheet.flat, reading, options);
    if (!overlayFile.error.empty()) {
        return statusError(overlayFile.error);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    return {
        readJson(reading, sheet.identity, flatFile.path, overlayFile.path, paper, static_cast<long long>(ms)),
        0,
        {}};
}

// One read allocates and frees a few dozen image-sized buffers (the decoded frame, blurred and closed
// copies, the flat sheet, ring images). glibc hands each one above its mmap threshold straight back to
// the kernel, so the next buffer of that size faults in and zeroes every page again: a few thousand
// page faults per sheet. Kept in the heap instead, freed buffers are reused as they are. 32 MB is the
// largest threshold glibc accepts; the whole process lives for one sheet, so nothing is held for long.
void keepImageBuffersInHeap() {
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        return true;
    }();
    (void)done;
}

} // namespace

RunOutcome runEngine(const CommandLine& command, const EngineOptions& options,
                     std::chrono::steady_clock::time_point started) {
    keepImageBuffersInHeap();
    std::error_code ec;
    if (!std::filesystem::exists(command.input, ec)) {
        return statusError("Dosya bulunamadı: " + command.input);
    }
    if (std::filesystem::is_directory(command.input, ec)) {
        return statusError("Bir klasör verildi, görsel dosyası bekleniyor: " + command.input);
    }
    if (const std::string problem = prepareOutputDir(command.outDir); !problem.empty()) {
        return statusError(problem);
    }
    imageio::DecodeOptions decode;
    decode.grey = !command.detectOnly;
    decode.maxScaleDenominator = 8;
    decode.minLongSide = command.detectOnly ? options.previewLongSide : options.decode.minLongSide;
    decode.maxPixels = options.decode.maxPixels;
    imageio::DecodeResult decoded = imageio::decodeFile(command.input, decode);
    if (!decoded || decoded.image->pixels.empty()) {
        return statusError(decodeMessage(decoded, command.input, options.decode));
    }
    return command.detectOnly ? detect(decoded.image->pixels, command, options)
                              : read(*decoded.image, command, options, started);
}

} // namespace bubblescope
