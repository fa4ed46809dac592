#pragma once
// The engine's result objects, in the key order and types the application reads.

#include "bubblescope/marks/marks.h"
#include "bubblescope/paper/paper.h"
#include "identity/identity_reading.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bubblescope {

using Json = nlohmann::ordered_json;

inline constexpr const char* kEngineNote = "OpenCV bubblescope: homografi + ızgara + öğrenilen eşik";

const char* suspectKindWord(SuspectKind kind); // "double", "suspect", "ambiguous"

Json cornersJson(const Quad& fractions); // [[x, y] x 4]
Json errorJson(const std::string& message);
Json detectJson(cv::Size previewSize, const std::string& previewPath, const std::string& flatPath,
                const PaperLocation& paper);
// `identity` adds "studentNumber", "studentName", "booklet", "tcKimlikNo", "qrCode" (each only when
// read) and "detectedFields".
Json readJson(const AnswerReading& reading, const identity::IdentityReading& identity,
              const std::string& flatPath, const std::string& overlayPath, const PaperLocation& paper,
              long long processingMs);

} // namespace bubblescope
