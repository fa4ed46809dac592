#include "bubblescope/run/read_with_layout.h"

#include "bubblescope/forms/forms.h"
#include "bubblescope/layout/layout.h"
#include "bubblescope/paper/paper.h"
#include "bubblescope/run/read_elsewhere.h"

namespace bubblescope {
namespace {

// Whole before not whole, then the clearer print. (Fewer blocks in doubt is no sign of a better
// outline: a wrong one can lay every block a column over without a doubt.)
bool better(const PlacedLayout& a, const PlacedLayout& b) {
    if (a.whole() != b.whole()) {
        return a.whole();
    }
    return a.printScore > b.printScore;
}

} // namespace

RunOutcome readDecodedWithLayout(const imageio::DecodedImage& image, const CommandLine& command,
                                 const EngineOptions& options,
                                 std::chrono::steady_clock::time_point started) {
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
    const auto trustOf = [&](const PaperLocation& at) {
        if (command.corners || !layout.findPaper) {
            return PageTrust::exact;
        }
        return coversFrame(at.fractions) ? PageTrust::frameOfSearch : PageTrust::searched;
    };
    auto placed = placeLayout(grey, paper.pixels, layout, options.flat, trustOf(paper));
    if (auto* error = std::get_if<std::string>(&placed)) {
        return statusError(*error);
    }
    PlacedLayout best = std::move(std::get<PlacedLayout>(placed));
    // A page on which some block shows no print was likely cut out of the wrong outline (a sheet on
    // another page): the paper search's other outlines are tried, and the one showing the layout best
    // is read. (A page whose blocks only lie in doubt keeps its outline: another one that shows the
    // print better may still lay every block a column over.)
    if (!best.whole() && paper.source == CornersSource::automatic) {
        for (const Quad& other : otherOutlines(grey, paper.pixels, options.paper, paper.search.get())) {
            PaperLocation there = paper;
            there.fractions = toFractions(other, grey.cols, grey.rows);
            auto again = placeLayout(grey, other, layout, options.flat, trustOf(there));
            if (auto* p = std::get_if<PlacedLayout>(&again); p && better(*p, best)) {
                best = std::move(*p);
                paper.pixels = other;
                paper.fractions = toFractions(other, grey.cols, grey.rows);
            }
        }
    }
    LayoutRead read = readPlacedLayout(best, layout, command.questions, options);
    // Questions the frame cut off, or left too near its edge to judge, are given as unseen.
    flagAnswersPastFrame(read.answers, {best.pageOnImage, grey.size(), best.flat.size(), identity::Turn::none});
    SheetRead sheet;
    sheet.flat = std::move(read.flat);
    sheet.answers = std::move(read.answers);
    sheet.identity = std::move(read.identity);
    return writeOutput(sheet, paper, command, options, started);
}

} // namespace bubblescope
