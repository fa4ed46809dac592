#pragma once
// One run of the engine: the input and output folder checked, the image decoded, then the paper only
// (--detect-only) or the whole read (run/read_pipeline.h).

#include "bubblescope/engine_options.h"
#include "bubblescope/run/command_line.h"
#include "bubblescope/run/read_pipeline.h"

#include <chrono>
#include <string>

namespace bubblescope {

RunOutcome runEngine(const CommandLine& command, const EngineOptions& options,
                     std::chrono::steady_clock::time_point started);

} // namespace bubblescope
