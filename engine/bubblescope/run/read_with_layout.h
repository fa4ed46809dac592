#pragma once
// The read of one decoded image with a known layout (`--layout`): only the page is searched, then
// every bubble is read where the layout puts it.

#include "bubblescope/run/read_pipeline.h"

namespace bubblescope {

RunOutcome readDecodedWithLayout(const imageio::DecodedImage& image, const CommandLine& command,
                                 const EngineOptions& options, std::chrono::steady_clock::time_point started);

} // namespace bubblescope
