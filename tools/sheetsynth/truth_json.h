#pragma once
// The ground truth written beside every generated image (<image base name>.truth.json).

#include "capture.h"
#include "forms/form_layout.h"
#include "sheet_plan.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace sheetsynth {

inline constexpr int kTruthVersion = 1;

struct TruthInput {
    std::string imageName;
    CaptureKind kind = CaptureKind::scan;
    std::uint64_t seed = 0;
    int index = 0;
    const forms::FormLayout* layout = nullptr;
    const SheetPlan* plan = nullptr;
    const Capture* capture = nullptr;
};

nlohmann::ordered_json truthJson(const TruthInput& in);

} // namespace sheetsynth
