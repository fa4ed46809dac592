#pragma once
// One generated sheet end to end: plan the marks, paint them on the blank form, capture it as a
// scan or a photo, write the image and its truth file.

#include "capture.h"
#include "forms/form_layout.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace sheetsynth {

// A form ready to fill: its layout and the blank page at kMasterDpi.
struct BlankForm {
    forms::FormLayout layout;
    cv::Mat page; // BGR
};

inline constexpr double kMasterDpi = 300.0;

// The blank forms used when no template is given: the common shapes of Turkish school exams.
std::vector<forms::FormDefinition> defaultFormDefinitions();

// Renders the blank page (QPainter; call from the thread that owns the QGuiApplication).
BlankForm renderBlankForm(const forms::FormLayout& layout);

struct GeneratedSheet {
    std::string imageName; // file name inside the output folder
    cv::Mat image;
    int jpegQuality = 0;
    bool bilevel = false;
    int exifOrientation = 1; // the file stores the pixels turned and tags how to turn them back
    PageMesh mesh;           // hard photos: where each printed point landed (not written to the truth)
    nlohmann::ordered_json truth;
};

// Deterministic for (runSeed, kind, index); the form is picked from `forms` by the same seed.
// The hard kinds draw their conditions from the same seed unless `conditions` names them.
GeneratedSheet generateSheet(const std::vector<BlankForm>& forms, CaptureKind kind, std::uint64_t runSeed,
                             int index, const std::optional<ConditionSet>& conditions = std::nullopt);
// The conditions a hard kind is made with (none for the ordinary kinds).
const std::vector<std::string>& conditionNamesOf(CaptureKind kind);

// Writes the image and <base>.truth.json; false with a Turkish message on failure.
bool writeSheet(const GeneratedSheet& sheet, const std::string& outDir, std::string* error);

} // namespace sheetsynth
