#pragma once
// Identity scoring beside the answers: for the QR code, student number, name, booklet and T.C.
// number, whether the engine read what the sheet says, raised a doubt where it did not (or where the
// sheet itself asks a look: a double mark, a skipped digit, a T.C. number that fails its check), left
// it out, or gave a wrong value with no doubt on it, the one identity error nobody would catch.

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace bench {

// In the order of the table's columns.
enum class IdentityPart { qrCode, studentNumber, studentName, booklet, tcKimlikNo };
constexpr int identityPartCount = 5;
const char* identityPartName(IdentityPart part);

enum class IdentityOutcome {
    unknown,        // the set does not know this field
    correct,        // the sheet's value, flagged only where the sheet asks a look
    correctFlagged, // the sheet's value, with a doubt it did not need
    flagged,        // another value (or none), with a doubt on it
    missing,        // none read, no doubt raised
    wrongNotFlagged // another value with no doubt on it, or the sheet's value without the doubt it asks
};

struct IdentityTally {
    int known = 0, correct = 0, correctFlagged = 0, flagged = 0, missing = 0, wrongNotFlagged = 0;
    void add(IdentityOutcome outcome);
};

// What the engine said of one field: its value (empty text is none) and whether it raised a doubt.
struct IdentityRead {
    std::optional<std::string> value;
    bool doubt = false;
};

// What the sheet says: none when the set does not know the field; the value (none = left blank) and
// whether the sheet itself asks a look.
struct IdentityTruth {
    std::optional<std::optional<std::string>> value;
    bool doubtful = false;
};

// Digit fields are compared on their digits alone: a double mark may be shown as "?" or left out,
// a skipped column as a space or left out, as long as the doubt is raised.
IdentityOutcome scoreIdentity(IdentityPart part, const IdentityTruth& truth, const IdentityRead& read);

// Whether the read value is the sheet's, compared as above (digit fields on their digits alone); none
// read and left blank are alike.
bool sameIdentityValue(IdentityPart part, const std::optional<std::string>& truth,
                       const std::optional<std::string>& read);

// The doubts in an engine's output object: fields of a kind with suspect columns, a T.C. number
// whose check digits fail ("tcKimlikValid" false).
std::array<bool, identityPartCount> engineDoubts(const nlohmann::json& output);

// Whether a truth file's sheet asks a look at each field: a "?" (double mark) or a gap inside a
// number, a "?" in the name, a blank or double booklet, a T.C. number that is not 11 digits or fails
// its check digits.
std::array<bool, identityPartCount> truthDoubts(const nlohmann::json& truth);

} // namespace bench
