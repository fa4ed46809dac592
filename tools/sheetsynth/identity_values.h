#pragma once
// Identity values a student writes on a sheet: Turkish names, school numbers, T.C. identity numbers.

#include "synth_random.h"

#include <string>
#include <vector>

namespace sheetsynth {

// T.C. kimlik no: 11 digits, the first not 0; digit 10 = (7·(d1+d3+d5+d7+d9) − (d2+d4+d6+d8)) mod 10,
// digit 11 = (d1+…+d10) mod 10.
bool tcKimlikValid(const std::string& number);
// For 11 digits: the 0-based columns that break the rule (0 for a leading zero, 9 and/or 10 for the
// check digits); empty when the number is valid or is not 11 digits.
std::vector<int> tcKimlikFailingColumns(const std::string& number);
std::string randomTcKimlik(Random& rng, bool valid);

// An upper-case Turkish name of at most maxColumns letters and spaces, e.g. "AYŞE NUR ÖZTÜRK".
std::string randomStudentName(Random& rng, int maxColumns);

// The UTF-8 text split into characters (one per grid column).
std::vector<std::string> splitUtf8(const std::string& text);

} // namespace sheetsynth
