#pragma once
// The bubblescope command line.

#include "bubblescope/paper/paper.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bubblescope {

struct CommandLine {
    std::string input;
    std::string outDir;
    int questions = 0;
    int choices = 0;
    std::optional<Quad> corners; // fractions, top-left, top-right, bottom-right, bottom-left
    bool detectOnly = false;
    // A form whose layout is known (our layout JSON or an OMRChecker template.json): its bubbles are
    // read where it puts them, and the question and choice counts default to its own.
    std::string layout;
};

inline constexpr int kMaxQuestions = 1000;
inline constexpr int kMaxChoices = 10;

// True when the arguments ask for the usage ("--help" or "-h" anywhere): the program then prints it and
// reads nothing.
bool asksForHelp(const std::vector<std::string>& args);
// What the program takes, one option a line, in Turkish.
std::string usageText();

// Parses the arguments after the program name. On failure: a Turkish message naming the problem.
std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args);

// "x0,y0,x1,y1,x2,y2,x3,y3": eight finite numbers; each is clamped to 0..1.
std::optional<Quad> parseCorners(const std::string& text);

} // namespace bubblescope
