#include "bubblescope/run/read_with_layout.h"

#include "bubblescope/layout/layout.h"
#include "bubblescope/paper/paper.h"

namespace bubblescope {

RunOutcome readDecodedWithLayout(const imageio::DecodedImage& image, const CommandLine& command,
                                 const EngineOptions& options, std::chrono::steady_clock::time_point started) {
    auto loaded = loadLayoutFile(command.layout);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        return statusError(*error);
    }
    const SheetLayout& layout = std::get<SheetLayout>(loaded);
    const cv::Mat grey = toGrey(image.pixels);
    // Corners given by hand win; a layout made for pages already cut out (a scan) takes the frame.
    PaperLocation paper;
    if (command.corners || layout.findPaper) {
        paper = locatePaper(grey, command.corners, options);
    } else {
        paper.pixels = fullFrameQuad(grey.cols, grey.rows);
        paper.fractions = toFractions(paper.pixels, grey.cols, grey.rows);
    }
    auto read = readWithLayout(grey, paper.pixels, layout, command.questions, options);
    if (auto* error = std::get_if<std::string>(&read)) {
        return statusError(*error);
    }
    LayoutRead& r = std::get<LayoutRead>(read);
    SheetRead sheet;
    sheet.flat = std::move(r.flat);
    sheet.answers = std::move(r.answers);
    sheet.identity = std::move(r.identity);
    return writeOutput(sheet, paper, command, options, started);
}

} // namespace bubblescope
