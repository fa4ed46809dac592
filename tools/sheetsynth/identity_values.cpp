/*
 * Makes up student names and Turkish identity numbers for the sheets, and checks such numbers.
 * randomTcKimlik works out the two check digits with the same formulas that tcKimlikFailingColumns
 * tests, so the two have to change together. Names are counted and cut in UTF-8 characters, since
 * many of their letters take two bytes.
 */
#include "identity_values.h"

#include <algorithm>

namespace sheetsynth {
namespace {

const std::vector<std::string> kFirstNames = {
    "AYŞE",    "FATMA",  "ZEYNEP", "ELİF",  "MERVE", "ÖZGE",   "ŞEYMA",   "GÜLŞEN", "İREM",  "ÇAĞLA",
    "BÜŞRA",   "DİLARA", "NUR",    "EBRU",  "HÜLYA", "MEHMET", "MUSTAFA", "AHMET",  "ALİ",   "HÜSEYİN",
    "İBRAHİM", "ÖMER",   "ÇAĞRI",  "OĞUZ",  "EMRE",  "YUSUF",  "GÖKHAN",  "ŞÜKRÜ",  "UĞUR",  "İSMAİL",
    "BARIŞ",   "KADİR",  "TOLGA",  "SELİN", "ASLI",  "EYLÜL",  "DUYGU",   "CEREN",  "ILGAZ", "ÜMİT"};
const std::vector<std::string> kSurnames = {
    "YILMAZ",  "KAYA",  "DEMİR",   "ŞAHİN",  "ÇELİK",   "YILDIZ", "YILDIRIM", "ÖZTÜRK", "AYDIN", "ÖZDEMİR",
    "ARSLAN",  "DOĞAN", "KILIÇ",   "ASLAN",  "ÇETİN",   "KARA",   "KOÇ",      "KURT",   "ÖZKAN", "ŞİMŞEK",
    "POLAT",   "ÖZCAN", "KORKMAZ", "ÇAKIR",  "ERDOĞAN", "GÜNEŞ",  "AKTAŞ",    "GÜLER",  "IŞIK",  "ÜNAL",
    "BOZKURT", "TAŞ",   "UÇAR",    "ÇİFTÇİ", "GÜRSOY",  "ERGÜN",  "İNCE",     "SÖNMEZ", "ÖZER",  "AĞAOĞLU"};

// Counts characters, not bytes: "AYŞE" is five bytes long but fills four columns.
int utf8Length(const std::string& s) {
    return int(splitUtf8(s).size());
}

} // namespace

std::vector<std::string> splitUtf8(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The first byte gives the length, so the text has to be valid UTF-8. If the last
        // character is cut short, substr stops at the end of the text.
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Columns count from 0. A wrong length or a non-digit also gives an empty list, so empty alone
// does not mean valid; tcKimlikValid checks the form first.
std::vector<int> tcKimlikFailingColumns(const std::string& number) {
    if (number.size() != 11)
        return {};
    int d[11];
    for (int i = 0; i < 11; ++i) {
        if (number[i] < '0' || number[i] > '9')
            return {};
        d[i] = number[i] - '0';
    }
    std::vector<int> failing;
    if (d[0] == 0)
        failing.push_back(0);
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // The remainder can be negative in C++: odd 1 and even 36 give -29, whose remainder -9 becomes
    // 1 after adding 10.
    if (d[9] != ((odd * 7 - even) % 10 + 10) % 10)
        failing.push_back(9);
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    if (d[10] != sum % 10)
        failing.push_back(10);
    return failing;
}

bool tcKimlikValid(const std::string& number) {
    if (number.size() != 11 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return tcKimlikFailingColumns(number).empty();
}

std::string randomTcKimlik(Random& rng, bool valid) {
    std::string n;
    // The first digit is 1 to 9, as a leading 0 counts as a failing column.
    n += char('1' + rng.integer(0, 8));
    for (int i = 1; i < 9; ++i)
        n += char('0' + rng.integer(0, 9));
    int d[9];
    for (int i = 0; i < 9; ++i)
        d[i] = n[i] - '0';
    // First nine digits of 100000000 give 7 here, and the digit sum then makes the last one 8.
    const int tenth = (((d[0] + d[2] + d[4] + d[6] + d[8]) * 7 - (d[1] + d[3] + d[5] + d[7])) % 10 + 10) % 10;
    int sum = tenth;
    for (int v : d)
        sum += v;
    n += char('0' + tenth);
    n += char('0' + sum % 10);
    if (!valid) {
        // Change one of the two check digits: a single mis-marked column, as a student would make.
        const int at = rng.chance(0.5) ? 9 : 10;
        // Adding 1 to 9 modulo 10 cannot give the same digit back. A changed tenth digit also
        // upsets the sum behind the eleventh, so both columns are reported; a changed eleventh
        // fails alone.
        n[at] = char('0' + (n[at] - '0' + rng.integer(1, 9)) % 10);
    }
    return n;
}

std::string randomStudentName(Random& rng, int maxColumns) {
    std::string name = rng.pick(kFirstNames);
    if (rng.chance(0.25)) {
        const std::string second = rng.pick(kFirstNames);
        // The 4 leaves room for a space and three letters of surname: "AYŞE NUR" needs 8 + 4, so
        // it just fits 12 columns.
        if (second != name && utf8Length(name) + 1 + utf8Length(second) + 4 <= maxColumns)
            name += " " + second;
    }
    name += " " + rng.pick(kSurnames);
    // Forms have a fixed number of columns; students stop writing where the boxes end.
    auto letters = splitUtf8(name);
    if (int(letters.size()) > maxColumns)
        letters.resize(maxColumns);
    std::string out;
    for (const auto& l : letters)
        out += l;
    // The cut can fall right after a space, which would leave a blank at the end.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace sheetsynth
