#pragma once
// Output folder and file names for the images the engine writes.

#include <optional>
#include <string>

namespace bubblescope {

// Creates `dir` (and its parents) when missing and checks that a file can be written there.
// Returns an empty string on success, otherwise a Turkish message for the user.
std::string prepareOutputDir(const std::string& dir);

// A path in `dir` that no concurrent run can pick: process id, wall-clock microseconds and a counter,
// and the file is created exclusively so that even a clash of all three cannot overwrite another's image.
std::optional<std::string> reserveImagePath(const std::string& dir, const std::string& prefix,
                                            const std::string& ext);

} // namespace bubblescope
