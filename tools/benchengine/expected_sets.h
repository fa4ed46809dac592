#pragma once
// Where the expected answers come from: our own truth files, open-mcr's results.csv and
// OMRChecker's expected CSVs with their template.json.

#include "bench_scoring.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

// "q1..4" -> q1, q2, q3, q4; anything else stays as it is.
std::vector<std::string> expandLabel(const std::string& label);

// Parses one CSV text (RFC 4180 quotes) into rows of cells.
std::vector<std::vector<std::string>> parseCsv(const std::string& text);

// One answer cell: "" blank, "B" a choice, "[A|B]", "A|B" or "AB" several marks (must be flagged).
// None when the cell is not an answer at all (a number from an integer field, say).
std::optional<ExpectedAnswer> answerFromCell(const std::string& cell, int choices);

// <image base>.truth.json written by velumo-sheetsynth; none with *error when unreadable.
std::optional<ExpectedSheet> sheetFromTruthFile(const std::string& truthPath, std::string* error);

// Every image with a truth file in `dir`, sorted by name.
std::vector<ExpectedSheet> generatedSet(const std::string& dir, std::string* error);

// An open-mcr set folder: input/<images>, output/results.csv with Q1..Qn (missing columns blank).
std::vector<ExpectedSheet> openMcrSet(const std::string& dir, int questions, int choices, std::string* error);

// OMRChecker: each expected/*.csv names its images (input_path) and the template.json above them
// says which q-columns are multiple-choice and how many choices they have.
std::vector<ExpectedSheet> omrCheckerSet(const std::string& root, std::string* error);

} // namespace bench
