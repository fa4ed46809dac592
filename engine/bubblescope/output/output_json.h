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

// The image shows no answer form: not a single question of the exam lies on an answer grid found in
// it (a blank wall, a desk, a page cut out wrong). Not "ok", so that no caller takes it for a sheet
// whose every answer is blank; it still names the paper it looked at and the images it wrote, for
// whoever places the corners by hand. `message` is kNoFormMessage, or why the form that is there does
// not serve (noFormMessage).
inline constexpr const char* kNoFormStatus = "no_form";
inline constexpr const char* kNoFormMessage = "Görselde cevap formu bulunamadı";
Json noFormJson(const std::string& message, const std::string& flatPath, const std::string& overlayPath,
                const PaperLocation& paper, long long processingMs);
Json detectJson(cv::Size previewSize, const std::string& previewPath, const std::string& flatPath,
                const PaperLocation& paper);
// `identity` adds "studentNumber", "studentName", "booklet", "tcKimlikNo", "qrCode" (each only when
// read) and "detectedFields". A `warning` (a reading given, but not as sure: another form in the
// photo) goes into "message", right after "status"; none leaves the key out.
Json readJson(const AnswerReading& reading, const identity::IdentityReading& identity,
              const std::string& flatPath, const std::string& overlayPath, const PaperLocation& paper,
              long long processingMs, const std::string& warning = {});

} // namespace bubblescope
