#pragma once
// Runs the real bubblescope program and hands back its exit code and last output line as JSON.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;
    std::string stdoutText;
    nlohmann::ordered_json last; // the last non-empty line, parsed (null when it is no JSON)
};

ProgramRun runBubblescope(const std::vector<std::string>& args);
