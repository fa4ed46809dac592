#include "bubblescope/run/engine_run.h"

#include "bubblescope/output/output.h"
#include "bubblescope/paper/paper.h"
#include "bubblescope/run/read_pipeline.h"
#include "imageio/image_io.h"

#include <filesystem>
#include <malloc.h>
#include <opencv2/imgproc.hpp>
#include <system_error>

namespace bubblescope {
namespace {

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

// --detect-only: where the paper lies, with a preview of the decoded image and the flat sheet.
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
        removeWritten(previewFile);
        return statusError(flatFile.error);
    }
    return {detectJson(preview.size(), previewFile.path, flatFile.path, paper), 0, {}};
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
                              : readDecoded(*decoded.image, command, options, started);
}

} // namespace bubblescope
