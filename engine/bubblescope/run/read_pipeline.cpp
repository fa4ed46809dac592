#include "bubblescope/run/read_pipeline.h"

#include "bubblescope/forms/forms.h"
#include "bubblescope/paper/paper.h"
#include "bubblescope/run/forms_in_frame.h"
#include "bubblescope/run/read_elsewhere.h"
#include "bubblescope/run/read_with_layout.h"
#include "bubblescope/sheet/sheet.h"
#include "identity/printed_layout.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <utility>

// What is tried on a sheet, in order, and when each reading is kept:
//
//  1. the paper: corners given by hand (`--corners`), else the paper search's outline, else the frame;
//  2. decodeSharperForPaper: a photo is decoded at a reduced scale; where the paper in it is shorter
//     than DecodeTuning::minPaperLongSide, the file is decoded again at the scale that gives it those
//     pixels, kept whenever the file decodes finer (the corners carry over as fractions of the frame);
//  3. the flat sheet read whole (readSheet, sheet/sheet_identity.cpp), which itself tries in order
//     the QR code on the flat sheet, harder on a photo's, then on the decoded image; the turn from the
//     code's corners, else the one under which our form's answers register, else from the grids; for
//     a sheet without any code whose layout-free reading flagged a quarter of the questions, each
//     family's form printed for this exam, kept where its answers register on their rings; then, on
//     our forms, the answers at their printed places (on the rings, else on a 1-bit scan's filled
//     marks), kept where they register, else the layout-free reading (readAnswers, with one more
//     search for fainter rings kept where its grids are sound and place every question);
//  4. readElsewhere (run/read_elsewhere.cpp): a sheet of ours that did not register, or whose code
//     lies off its printed place, or a sheet without a code on which little was found, read again on
//     the page the form's print places in the decoded image and on the search's other outlines; kept
//     as keepFirstThatReads says (registered first, then a code at its printed place, then a clear
//     reading);
//  4b. a sheet of ours (or, without a code, one on which little was found) whose answers registered
//     nowhere: the first flat sheet read once more with each answer block looked for farther off
//     where its marks put it (a bent page), or on its fills where its rings are lost (a small or
//     blurred photo), kept where it registers;
//  4c. settleFormsInFrame (run/forms_in_frame.cpp): a photo that holds another sheet of our forms
//     besides the one read keeps the reading only where its page is the one whole and uncovered; where
//     another page is, that page is read instead; otherwise every answer and the identity are flagged
//     and the result carries a warning;
//  5. the output: the flat sheet and overlay JPEGs, then the JSON: "ok" with the reading, or "no_form"
//     where no question of the exam lies on an answer grid found anywhere (foundNoAnswerForm).

namespace bubblescope {

RunOutcome statusError(const std::string& message) {
    return {errorJson(message), 0, {}};
}

cv::Mat toGrey(const cv::Mat& image) {
    if (image.channels() == 1) {
        return image;
    }
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

namespace {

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
    // The corners scale with the frame (not from the fractions, which stop at the frame's edge: a
    // corner cut off by it lies past the edge).
    const double sx = static_cast<double>(sharper.image->pixels.cols) / std::max(1, image.pixels.cols);
    const double sy = static_cast<double>(sharper.image->pixels.rows) / std::max(1, image.pixels.rows);
    for (auto& p : paper.pixels) {
        p = cv::Point2f(p.x * static_cast<float>(sx), p.y * static_cast<float>(sy));
    }
    image = std::move(*sharper.image);
    paper.search.reset(); // made on the coarser image
    return true;
}

} // namespace

// The flat sheet and its overlay as JPEGs, then the JSON that names them. A write that fails leaves no
// file behind: the error answer names none.
RunOutcome writeOutput(const SheetRead& sheet, const PaperLocation& paper, const CommandLine& command,
                       const EngineOptions& options, std::chrono::steady_clock::time_point started,
                       const std::string& warning) {
    const AnswerReading& reading = sheet.answers;
    const Written flatFile =
        writeImage(command.outDir, "bubblescope_flat", shownCopy(sheet.flat, options.flatImageLongSide),
                   options.jpegQuality);
    if (!flatFile.error.empty()) {
        return statusError(flatFile.error);
    }
    const Written overlayFile = writeOverlay(command.outDir, sheet.flat, reading, options);
    if (!overlayFile.error.empty()) {
        removeWritten(flatFile);
        return statusError(overlayFile.error);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    // A form printed with more choices than the exam has finds no block of the exam's (the narrowing to
    // the choice columns never cuts one of a row of alike choices); its code, where read, says why.
    if (foundNoAnswerForm(reading)) {
        return {noFormJson(noFormMessage(sheet, command.choices), flatFile.path, overlayFile.path, paper,
                           static_cast<long long>(ms)),
                0,
                {}};
    }
    return {
        readJson(reading, sheet.identity, flatFile.path, overlayFile.path, paper, static_cast<long long>(ms),
                 warning),
        0,
        {}};
}

bool foundNoAnswerForm(const AnswerReading& reading) {
    // A form described as identity fields alone (a roll-number card) has no answers to miss.
    if (reading.layout.questions.empty()) {
        return false;
    }
    return std::none_of(reading.layout.questions.begin(), reading.layout.questions.end(),
                        [](const QuestionSlot& slot) { return slot.grid >= 0; });
}

std::optional<int> printedChoiceCount(const SheetRead& sheet) {
    const auto form = sheet.identity.qrCode ? identity::printedFormFromQr(*sheet.identity.qrCode) : std::nullopt;
    if (!form || form->choiceCount <= 0) {
        return std::nullopt;
    }
    return form->choiceCount;
}

std::string noFormMessage(const SheetRead& sheet, int choiceCount) {
    const auto printed = printedChoiceCount(sheet);
    if (printed && choiceCount > 0 && *printed != choiceCount) {
        return "Görselde bu sınava uyan cevap formu bulunamadı: formda " + std::to_string(*printed) +
               " şık var, sınavda " + std::to_string(choiceCount) + ".";
    }
    return kNoFormMessage;
}

RunOutcome readDecoded(imageio::DecodedImage& image, const CommandLine& command, const EngineOptions& options,
                       std::chrono::steady_clock::time_point started) {
    if (!command.layout.empty()) {
        return readDecodedWithLayout(image, command, options, started);
    }
    // 1. the paper
    cv::Mat grey = toGrey(image.pixels);
    PaperLocation paper = locatePaper(grey, command.corners, options);
    // 2. a paper too small at the reduced decode, decoded again at a finer scale
    FlatTuning flatTuning = options.flat;
    if (decodeSharperForPaper(command.input, options, image, paper)) {
        grey = toGrey(image.pixels);
        flatTuning.maxLongSide = std::min(flatTuning.maxLongSide, options.flat.maxRedecodedLongSide);
    }
    // 3. the flat sheet read whole (a scan's decoded image shows no QR code its flat sheet does not)
    // Every later reading of the first flat sheet, and every search of the decoded image, reuses
    // what the first did.
    SheetReadCache cache(command.questions, command.choices);
    const FlatSheet flat = flattenSheet(grey, paper.pixels, flatTuning);
    EngineOptions onFlat = options; // a page the frame cuts: only the blocks in the frame register
    onFlat.frameOnFlat = frameOnFlat(flat, paper.pixels, grey.size());
    SheetRead sheet = readSheet(flat.image, coversFrame(paper.fractions) ? cv::Mat() : grey,
                                command.questions, command.choices, onFlat, std::nullopt, &cache);
    // 4. a sheet that did not read, read elsewhere in the decoded image
    const bool readAgain = readElsewhere(grey, command, options, flatTuning, flat, paper, sheet, cache);
    // 4b. a sheet of ours (its code read, or without one a reading that found little) whose answers
    //     registered nowhere, its blocks looked for farther off its marks
    const bool foundLittle = 4 * static_cast<long>(sheet.answers.suspects.size()) >= command.questions;
    if (!readAgain && !sheet.answersRegistered && (sheet.identity.qrCode || foundLittle)) {
        EngineOptions farther = onFlat;
        farther.placeBlocksFarther = true;
        SheetRead bent = readSheet(flat.image, coversFrame(paper.fractions) ? cv::Mat() : grey,
                                   command.questions, command.choices, farther, sheet.identity.qrCode, &cache);
        if (bent.answersRegistered) {
            sheet = std::move(bent);
        }
    }
    // Questions the frame cut off, or left too near its edge to judge, are given as unseen.
    const FlatOnFrame onFrame{paper.pixels, grey.size(), sheet.flat.size(), sheet.turn};
    flagAnswersPastFrame(sheet.answers, onFrame);
    const auto form = sheet.identity.qrCode ? identity::printedFormFromQr(*sheet.identity.qrCode) : std::nullopt;
    flagIdentityPastFrame(sheet.identity, form ? &*form : nullptr, onFrame);
    // A sheet of ours still read where its print does not lie, or one read layout-free on a page the
    // frame cuts, gives nothing as sure.
    if (readOffItsPrint(sheet, paper, options) || readOnACutPage(sheet, paper, options)) {
        flagEveryAnswer(sheet.answers);
    }
    // 4c. another sheet of ours in the photo: the page meant read, else nothing given as sure
    const std::string warning = settleFormsInFrame(grey, command, options, flatTuning, paper, sheet);
    // 5. the output
    return writeOutput(sheet, paper, command, options, started, warning);
}

} // namespace bubblescope
