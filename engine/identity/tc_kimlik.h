#pragma once
// The T.C. identity number check: 11 digits, the first not 0,
// d10 = ((d1 + d3 + d5 + d7 + d9) * 7 - (d2 + d4 + d6 + d8)) mod 10, d11 = (d1 + ... + d10) mod 10.

#include "identity/identity_field.h"

#include <string>
#include <vector>

namespace bubblescope::identity {

// The 0-based columns the check blames; empty when the number passes. A number that is not 11
// digits is not checked here (its blank and double columns are flagged by the decoding).
// Blamed: column 0 when it is 0; column 9 when the 10th digit disagrees with the first nine;
// column 10 when the 11th disagrees with the first ten. A misread early digit breaks both checks,
// and the checks cannot say which of the first nine it was; flagging all nine would bury the review,
// so we name the check digits the rule rejects and the user compares the whole number with the sheet.
std::vector<int> tcKimlikFailingColumns(const std::string& digits);

bool tcKimlikValid(const std::string& digits);

// Adds the failing columns to a decoded T.C. field (kept sorted, without repeats).
void applyTcKimlikCheck(IdentityField& field);

} // namespace bubblescope::identity
