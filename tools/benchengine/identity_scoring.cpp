/*
 * Gives each identity field an outcome and finds the fields that call for a look. engineDoubts and
 * truthDoubts turn the engine's output and a truth file into flag arrays indexed by the
 * IdentityPart value. scoreIdentity weighs such flags together with the two values, and
 * IdentityTally counts its outcomes. Digit fields are stripped of "?" and spaces before they are
 * compared, so for them the doubt flag, not the way a bad column is shown, tells a good read from
 * a bad one.
 */
#include "identity_scoring.h"

#include <algorithm>

namespace bench {

namespace {

bool digitPart(IdentityPart part) {
    return part == IdentityPart::studentNumber || part == IdentityPart::tcKimlikNo;
}

// None and empty text become the same "". For digit fields "12?4", "12 4" and "124" all compare as
// "124"; the other fields keep every character.
std::string comparable(IdentityPart part, const std::optional<std::string>& value) {
    std::string text = value.value_or("");
    if (digitPart(part)) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '?' || c == ' '; }),
                   text.end());
    }
    return text;
}

// -1 means the kind takes no doubt. The QR code has no entry here, so engineDoubts leaves its flag
// false.
int partOfKind(const std::string& kind) {
    if (kind == "studentNumber")
        return int(IdentityPart::studentNumber);
    if (kind == "studentName")
        return int(IdentityPart::studentName);
    if (kind == "booklet")
        return int(IdentityPart::booklet);
    if (kind == "tcKimlikNo")
        return int(IdentityPart::tcKimlikNo);
    return -1;
}

// 10000000146 passes: (1+1)*7 - 0 = 14 gives the tenth digit 4, and the first ten digits add up to
// 6, the eleventh.
bool elevenDigitsPassing(const std::string& v) {
    if (v.size() != 11 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int d[11];
    for (int i = 0; i < 11; ++i)
        d[i] = v[size_t(i)] - '0';
    // The remainder of a negative number is negative in C++: 7 - 36 = -29 leaves -9, and the added
    // 10 turns it into 1.
    const int tenth = (((d[0] + d[2] + d[4] + d[6] + d[8]) * 7 - (d[1] + d[3] + d[5] + d[7])) % 10 + 10) % 10;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    return d[0] != 0 && d[9] == tenth && d[10] == sum % 10;
}

} // namespace

const char* identityPartName(IdentityPart part) {
    switch (part) {
    case IdentityPart::qrCode:
        return "QR";
    case IdentityPart::studentNumber:
        return "student no.";
    case IdentityPart::studentName:
        return "name";
    case IdentityPart::booklet:
        return "booklet";
    case IdentityPart::tcKimlikNo:
        return "T.C.";
    }
    return "?";
}

// Unknown fields are left out of `known`, which therefore stays the sum of the five other counts.
void IdentityTally::add(IdentityOutcome outcome) {
    if (outcome == IdentityOutcome::unknown)
        return;
    ++known;
    correct += outcome == IdentityOutcome::correct ? 1 : 0;
    correctFlagged += outcome == IdentityOutcome::correctFlagged ? 1 : 0;
    flagged += outcome == IdentityOutcome::flagged ? 1 : 0;
    missing += outcome == IdentityOutcome::missing ? 1 : 0;
    wrongNotFlagged += outcome == IdentityOutcome::wrongNotFlagged ? 1 : 0;
}

bool sameIdentityValue(IdentityPart part, const std::optional<std::string>& truth,
                       const std::optional<std::string>& read) {
    return comparable(part, truth) == comparable(part, read);
}

IdentityOutcome scoreIdentity(IdentityPart part, const IdentityTruth& truth, const IdentityRead& read) {
    if (!truth.value)
        return IdentityOutcome::unknown;
    // A doubt on the QR code is ignored, so a QR code that differs from the sheet comes out as
    // missing or wrongNotFlagged.
    const bool doubt = read.doubt && part != IdentityPart::qrCode;
    if (sameIdentityValue(part, *truth.value, read.value)) {
        // With "12?4" on the sheet, a read of "124" is correct when doubted and wrongNotFlagged
        // when not: the doubt is part of the right answer.
        if (truth.doubtful)
            return doubt ? IdentityOutcome::correct : IdentityOutcome::wrongNotFlagged;
        return doubt ? IdentityOutcome::correctFlagged : IdentityOutcome::correct;
    }
    if (doubt)
        return IdentityOutcome::flagged;
    return read.value ? IdentityOutcome::wrongNotFlagged : IdentityOutcome::missing;
}

std::array<bool, identityPartCount> engineDoubts(const nlohmann::json& o) {
    std::array<bool, identityPartCount> doubts{};
    if (o.contains("detectedFields") && o["detectedFields"].is_array()) {
        for (const auto& field : o["detectedFields"]) {
            if (!field.is_object() || !field.contains("kind") || !field["kind"].is_string())
                continue;
            const int part = partOfKind(field["kind"].get<std::string>());
            const auto suspects = field.find("suspectColumns");
            if (part >= 0 && suspects != field.end() && suspects->is_array() && !suspects->empty())
                doubts[size_t(part)] = true;
        }
    }
    // Only an explicit false raises the doubt; a missing or null check result leaves what the
    // suspect columns gave.
    const auto valid = o.find("tcKimlikValid");
    if (valid != o.end() && valid->is_boolean() && !valid->get<bool>())
        doubts[size_t(IdentityPart::tcKimlikNo)] = true;
    return doubts;
}

std::array<bool, identityPartCount> truthDoubts(const nlohmann::json& t) {
    std::array<bool, identityPartCount> doubts{};
    const auto valueOf = [&](const char* key) -> std::optional<std::string> {
        if (!t.contains(key) || !t[key].is_string())
            return std::nullopt;
        return t[key].get<std::string>();
    };
    const auto number = valueOf("studentNumber").value_or("");
    const auto first = number.find_first_not_of(' ');
    // Spaces at the ends are unused columns, not gaps: " 12 4 " is cut to "12 4", whose inner
    // space is a doubt, while a number of spaces alone becomes empty and raises none.
    const auto inner = first == std::string::npos
                           ? std::string()
                           : number.substr(first, number.find_last_not_of(' ') - first + 1);
    doubts[size_t(IdentityPart::studentNumber)] =
        inner.find('?') != std::string::npos || inner.find(' ') != std::string::npos;
    doubts[size_t(IdentityPart::studentName)] =
        valueOf("studentName").value_or("").find('?') != std::string::npos;
    // A booklet key with null counts as blank and asks a look; without the key the field stays
    // undoubted.
    if (t.contains("booklet")) {
        const auto booklet = valueOf("booklet").value_or("");
        doubts[size_t(IdentityPart::booklet)] = booklet.empty() || booklet == "?";
    }
    // Unlike the booklet, a T.C. number left null or empty asks no look.
    if (t.contains("tcKimlikNo")) {
        const auto tc = valueOf("tcKimlikNo");
        doubts[size_t(IdentityPart::tcKimlikNo)] = tc && !tc->empty() && !elevenDigitsPassing(*tc);
    }
    return doubts;
}

} // namespace bench
