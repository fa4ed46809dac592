/*
 * Supplies the symbol tables that turn a marked row into text: the decoders use the row number as
 * the index, so the order of entries must match the printed order. Each table is a function-local
 * static, built on first call and returned by reference, so callers share one copy.
 */
#include "identity/identity_alphabets.h"

namespace bubblescope::identity {

const std::vector<std::string>& digitSymbols() {
    static const std::vector<std::string> digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return digits;
}

const std::vector<std::string>& turkishLetters() {
    // Entries are strings because letters such as Ç or Ğ take more than one byte in UTF-8. Row 3
    // gives "Ç", not "D".
    static const std::vector<std::string> letters = {"A", "B", "C", "Ç", "D", "E", "F", "G", "Ğ", "H",
                                                     "I", "İ", "J", "K", "L", "M", "N", "O", "Ö", "P",
                                                     "R", "S", "Ş", "T", "U", "Ü", "V", "Y", "Z"};
    return letters;
}

const std::vector<std::string>& latinLetters() {
    static const std::vector<std::string> letters = [] {
        std::vector<std::string> out;
        for (char ch = 'A'; ch <= 'Z'; ++ch) {
            out.emplace_back(1, ch);
        }
        return out;
    }();
    return letters;
}

const std::vector<std::string>& bookletLetters() {
    static const std::vector<std::string> letters = {"A", "B", "C", "D", "E"};
    return letters;
}

} // namespace bubblescope::identity
