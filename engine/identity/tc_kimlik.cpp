/*
 * Finds which columns of an eleven-digit number break the check-digit rules and merges them into
 * the suspect columns a field already holds; the yes-or-no test relies on the same column finder.
 */
#include "identity/tc_kimlik.h"

#include <algorithm>

namespace bubblescope::identity {

namespace {

bool elevenDigits(const std::string& text) {
    return text.size() == 11 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

std::vector<int> tcKimlikFailingColumns(const std::string& digits) {
    std::vector<int> failing;
    if (!elevenDigits(digits)) {
        return failing;
    }
    int d[11];
    for (int i = 0; i < 11; ++i) {
        d[i] = digits[static_cast<std::size_t>(i)] - '0';
    }
    if (d[0] == 0) {
        failing.push_back(0);
    }
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // In C++ the remainder of a negative number is negative, so 10 is added and the result reduced
    // again: odd 1 and even 36 give -29, then -9, then 1.
    const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    if (d[9] != tenth) {
        failing.push_back(9);
    }
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum += d[i];
    }
    if (d[10] != sum % 10) {
        failing.push_back(10);
    }
    return failing;
}

bool tcKimlikValid(const std::string& digits) {
    // Malformed text also yields an empty list, so the length test must stay here.
    return elevenDigits(digits) && tcKimlikFailingColumns(digits).empty();
}

void applyTcKimlikCheck(IdentityField& field) {
    auto& columns = field.suspectColumns;
    for (int c : tcKimlikFailingColumns(field.value)) {
        columns.push_back(c);
    }
    // unique drops only adjacent repeats, so the sort has to come first.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
}

} // namespace bubblescope::identity
