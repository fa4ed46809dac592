#pragma once
// One run of the engine: decode, find the paper, flatten, read, write the images, build the result.

#include "bubblescope/run/command_line.h"
#include "bubblescope/engine_options.h"
#include "bubblescope/output/output.h"

#include <chrono>
#include <string>

namespace bubblescope {

struct RunOutcome {
    Json result;       // printed as the last line of standard output
    int exitCode = 0;  // 0 whenever `result` carries the status (also for "decode_failed")
    std::string error; // a line for standard error when exitCode is not 0
};

RunOutcome runEngine(const CommandLine& command, const EngineOptions& options,
                     std::chrono::steady_clock::time_point started);

} // namespace bubblescope
