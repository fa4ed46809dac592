#pragma once
// The symbols printed down an identity column (or along the booklet row), in printed order.

#include <string>
#include <vector>

namespace bubblescope::identity {

const std::vector<std::string>& digitSymbols();   // "0" .. "9"
const std::vector<std::string>& turkishLetters(); // the 29 letters A B C Ç D ... Y Z
const std::vector<std::string>& latinLetters();   // A .. Z, as printed on foreign forms
const std::vector<std::string>& bookletLetters(); // A .. E

} // namespace bubblescope::identity
