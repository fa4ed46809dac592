/*
 * Keeps the names of the conditions and makes sets of them, either from a typed list or at random.
 * Both ways end in ordered(), so a set lists its names as the allowed list does, however they were
 * typed or drawn. The generators then ask has() for one name at a time.
 */
#include "hard_conditions.h"

#include <algorithm>
#include <sstream>

namespace sheetsynth {
namespace {

// Walks `allowed` and not `chosen`, which is what sets the order; a name outside `allowed` would
// drop out silently.
ConditionSet ordered(const std::vector<std::string>& allowed, const std::vector<std::string>& chosen) {
    ConditionSet out;
    for (const auto& name : allowed)
        if (std::find(chosen.begin(), chosen.end(), name) != chosen.end())
            out.names.push_back(name);
    return out;
}

} // namespace

const std::vector<std::string>& hardPhotoConditionNames() {
    // These strings must equal the ones makeHardPhoto and pageShape pass to has(), as a mismatch
    // just reads as "not set". Reordering them changes which condition a given seed picks.
    static const std::vector<std::string> names = {"bend",        "crumple",     "motionBlur", "defocus",
                                                   "strongTilt",  "ruledPapers", "sheetsUnder", "busyDesk",
                                                   "lowResolution", "cornerOut"};
    return names;
}

const std::vector<std::string>& hardScanConditionNames() {
    static const std::vector<std::string> names = {"crumple", "dropout", "cutCorner", "stain", "lowResolution"};
    return names;
}

bool ConditionSet::has(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<ConditionSet> parseConditionList(const std::string& text, const std::vector<std::string>& allowed,
                                               std::string* error) {
    std::vector<std::string> chosen;
    std::istringstream parts(text);
    for (std::string name; std::getline(parts, name, ',');) {
        // For a blank part the first search finds nothing and the erase clears the string; the
        // second then erases from 0, which is harmless.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        // Empty parts are skipped, so "bend,,crumple," reads as two names.
        if (name.empty())
            continue;
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            std::string known;
            for (const auto& a : allowed)
                known += (known.empty() ? "" : ", ") + a;
            if (error)
                *error = "Bilinmeyen koşul: " + name + " (bilinenler: " + known + ")";
            return std::nullopt;
        }
        if (std::find(chosen.begin(), chosen.end(), name) != chosen.end()) {
            if (error)
                *error = "Koşul iki kez verildi: " + name;
            return std::nullopt;
        }
        chosen.push_back(name);
    }
    return ordered(allowed, chosen);
}

ConditionSet pickConditions(const std::vector<std::string>& allowed, Random& rng) {
    const double u = rng.unit();
    // No condition 10% of the time, one 50%, two 30% and three 10%.
    const int count = u < 0.1 ? 0 : u < 0.6 ? 1 : u < 0.9 ? 2 : 3;
    std::vector<std::string> pool = allowed, chosen;
    for (int i = 0; i < count && !pool.empty(); ++i) {
        const size_t at = rng.next() % pool.size();
        chosen.push_back(pool[at]);
        // Taking the name out of the pool keeps it from being drawn twice.
        pool.erase(pool.begin() + long(at));
    }
    return ordered(allowed, chosen);
}

} // namespace sheetsynth
