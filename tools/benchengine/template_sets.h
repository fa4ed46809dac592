#pragma once
// OMRChecker's sample sets read with their own template.json (`--layout`): one set per expected CSV,
// each answer where the template numbers it (q1, q10, ... with the integer fields between them left
// out), and the roll number where the CSV has one.

#include "bench_scoring.h"

#include <string>
#include <vector>

namespace bench {

struct TemplateSet {
    std::string name; // the CSV's name without its "test_run_" and "_Results"
    std::vector<ExpectedSheet> sheets;
};

std::vector<TemplateSet> omrCheckerTemplateSets(const std::string& root, std::string* error);

} // namespace bench
