/*
 * Turns the program's arguments into a checked CommandLine, or into a Turkish message saying what
 * is wrong with them. parseCommandLine walks the list once, hands counts and corner lists to the
 * strict parsers above it, and checks for missing options only after the walk, so options may come
 * in any order. The first problem found ends the parse. Help is a separate question: asksForHelp
 * has to be asked first, because parseCommandLine rejects --help as an unknown argument.
 */
#include "bubblescope/run/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bubblescope {
namespace {

// The whole text must be one number: "12a", "+5", " 5", an empty text and a value too large for
// int all give none.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Text left over after the number gives none, as do "inf", "nan" and a value that overflows to
// infinity. Leading spaces pass, since strtod skips them.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    // strtod follows the C locale here (the program never changes it), so "0.5" always parses.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

} // namespace

std::optional<Quad> parseCorners(const std::string& text) {
    std::vector<double> values;
    std::size_t start = 0;
    // With `<=`, a trailing comma yields one more, empty part, which parseNumber refuses. A ninth
    // value is still read, so that a list too long fails the count below instead of being cut to
    // eight.
    while (start <= text.size() && values.size() <= 8) {
        const std::size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto v = parseNumber(part);
        if (!v) {
            return std::nullopt;
        }
        // A corner slightly off the image is pulled to its edge, not refused: 1.02 becomes 1.
        values.push_back(std::clamp(*v, 0.0, 1.0));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (values.size() != 8) {
        return std::nullopt;
    }
    Quad q;
    for (int i = 0; i < 4; ++i) {
        // Values go in x, y pairs: q[1] takes values 2 and 3, the top right corner in the order
        // the usage text gives.
        q[i] = cv::Point2f(static_cast<float>(values[2 * i]), static_cast<float>(values[2 * i + 1]));
    }
    return q;
}

// Matches at any position, even where the word stands as another option's value.
bool asksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// The upper limits come from the constants parseCommandLine checks against; the lower ones, 1 and
// 2, are typed here and must be kept in step with it by hand.
std::string usageText() {
    return "kullanım: bubblescope --input GÖRSEL --out-dir KLASÖR (--questions N --choices C | --detect-only)\n"
           "                   [--corners x0,y0,x1,y1,x2,y2,x3,y3] [--layout DOSYA]\n"
           "  --input GÖRSEL       okunacak görsel (JPEG, PNG, WebP, TIFF, BMP)\n"
           "  --out-dir KLASÖR     önizleme, düz kâğıt ve işaretli görsellerin yazılacağı klasör\n"
           "  --questions N        soru sayısı (1…" + std::to_string(kMaxQuestions) + ")\n"
           "  --choices C          şık sayısı (2…" + std::to_string(kMaxChoices) + ")\n"
           "  --detect-only        yalnızca kâğıdı bul ve düzleştir, işaretleri okuma\n"
           "  --corners ...        kâğıdın dört köşesi (sol üst, sağ üst, sağ alt, sol alt; 0…1 kesirler)\n"
           "  --layout DOSYA       formun düzeni (Velumo form düzeni JSON ya da OMRChecker template.json):\n"
           "                       baloncuklar düzenin yerlerinde okunur; soru ve şık sayısı verilmezse düzenden\n"
           "  --help, -h           bu yardım\n"
           "Sonuç: standart çıktının son satırında tek bir JSON nesnesi.\n";
}

std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    bool haveQuestions = false, haveChoices = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--detect-only") {
            cl.detectOnly = true;
            continue;
        }
        if (a != "--input" && a != "--out-dir" && a != "--questions" && a != "--choices" &&
            a != "--corners" && a != "--layout") {
            return "Bilinmeyen argüman: " + a;
        }
        if (i + 1 >= args.size()) {
            return "Argümanın değeri eksik: " + a;
        }
        // The next argument is taken as the value whatever it looks like, so "--input
        // --detect-only" names an input file. A repeated option replaces the earlier value.
        const std::string& v = args[++i];
        if (a == "--input") {
            cl.input = v;
        } else if (a == "--out-dir") {
            cl.outDir = v;
        } else if (a == "--layout") {
            // Refused here because an empty layout counts as no layout in the final check.
            if (v.empty()) {
                return std::string("--layout için form tanımı dosyası belirtilmedi.");
            }
            cl.layout = v;
        } else if (a == "--corners") {
            cl.corners = parseCorners(v);
            if (!cl.corners) {
                return "Geçersiz köşe listesi (virgülle ayrılmış sekiz sayı bekleniyor): " + v;
            }
        } else {
            const auto n = parseInt(v);
            const bool q = a == "--questions";
            const int lo = q ? 1 : 2, hi = q ? kMaxQuestions : kMaxChoices;
            if (!n || *n < lo || *n > hi) {
                return std::string(q ? "Geçersiz soru sayısı" : "Geçersiz şık sayısı") + " (" +
                       std::to_string(lo) + "…" + std::to_string(hi) + " bekleniyor): " + v;
            }
            (q ? cl.questions : cl.choices) = *n;
            (q ? haveQuestions : haveChoices) = true;
        }
    }
    if (cl.input.empty()) {
        return "--input eksik: okunacak görsel belirtilmedi.";
    }
    if (cl.outDir.empty()) {
        return "--out-dir eksik: çıktı klasörü belirtilmedi.";
    }
    // Both counts are needed only when bubbles are to be read without a layout.
    if (!cl.detectOnly && cl.layout.empty() && (!haveQuestions || !haveChoices)) {
        return "Okuma için --questions ve --choices gerekli.";
    }
    return cl;
}

} // namespace bubblescope
