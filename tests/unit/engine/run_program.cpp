/*
 * Sends the arguments through a shell with popen, so each one is quoted first. The output is read
 * to its end before pclose collects the status, and the last line that isn't blank is then parsed.
 */
#include "run_program.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it: a'b becomes 'a'\''b'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

ProgramRun runBubblescope(const std::vector<std::string>& args) {
    std::string command = quoted(BUBBLESCOPE_PROGRAM);
    for (const auto& a : args) {
        command += " " + quoted(a);
    }
    command += " 2>/dev/null";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.stdoutText.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(run.stdoutText);
    std::string line, lastLine;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            lastLine = line;
        }
    }
    // With exceptions turned off, bad or empty text gives a discarded value, replaced by null
    // below.
    run.last = nlohmann::ordered_json::parse(lastLine, nullptr, false);
    if (run.last.is_discarded()) {
        run.last = nullptr;
    }
    return run;
}
