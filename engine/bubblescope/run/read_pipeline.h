#pragma once
// The read of one decoded image, stage by stage, with every fall-back in the order it is tried and the
// condition under which its reading is kept (read_pipeline.cpp).

#include "bubblescope/engine_options.h"
#include "bubblescope/output/output.h"
#include "bubblescope/run/command_line.h"
#include "bubblescope/sheet/sheet.h"
#include "imageio/image_io.h"

#include <chrono>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace bubblescope {

struct RunOutcome {
    Json result;       // printed as the last line of standard output
    int exitCode = 0;  // 0 whenever `result` carries the status (also for "decode_failed")
    std::string error; // a line for standard error when exitCode is not 0
};

// A run that ends with a Turkish message in the result's "message".
RunOutcome statusError(const std::string& message);

// The grey picture of a decoded image (grey, BGR or BGRA).
cv::Mat toGrey(const cv::Mat& image);

// Whether a reading found no answer form at all: no question of the exam lies on an answer grid. The
// answers of such a reading are not blank answers but no answers, and the run says so instead of
// reporting a sheet. Decided from the layout the reading placed, never from the answers being empty: a
// blank form that was found places its questions, and so does a form printing more or fewer
// questions than the exam has.
bool foundNoAnswerForm(const AnswerReading& reading);

// The choice count of the form of ours the sheet's QR code names, if it names one.
std::optional<int> printedChoiceCount(const SheetRead& sheet);

// What a run that found no answer form tells the user: kNoFormMessage, or, where the sheet's QR code
// names one of our forms printed with another choice count than the exam's (whose answer rows the
// reading therefore does not take for the exam's), that count beside the exam's.
std::string noFormMessage(const SheetRead& sheet, int choiceCount);

// The flat sheet and its overlay as JPEGs, then the JSON that names them; a reading's `warning`, if
// any, goes into its "message".
RunOutcome writeOutput(const SheetRead& sheet, const PaperLocation& paper, const CommandLine& command,
                       const EngineOptions& options, std::chrono::steady_clock::time_point started,
                       const std::string& warning = {});

// The whole read of `image`, decoded from `command.input` (decoded again, larger, when the paper in it
// is too small), up to its output files and JSON.
RunOutcome readDecoded(imageio::DecodedImage& image, const CommandLine& command, const EngineOptions& options,
                       std::chrono::steady_clock::time_point started);

} // namespace bubblescope
