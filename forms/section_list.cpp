/*
 * Splits the text at commas and each entry at its last colon into a name and a positive count,
 * giving up at the first bad entry.
 */
#include "forms/section_list.h"

#include <sstream>

namespace forms {

std::optional<std::vector<SectionDefinition>> parseSectionList(const std::string& text, std::string* error) {
    std::vector<SectionDefinition> out;
    std::stringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        // Taking the last colon lets a name contain one: "A:B:10" gives "A:B" and 10.
        const auto colon = entry.rfind(':');
        int count = 0;
        bool ok = colon != std::string::npos && colon > 0 && colon + 1 < entry.size();
        if (ok) {
            try {
                size_t used = 0;
                count = std::stoi(entry.substr(colon + 1), &used);
                // stoi stops at the first character it cannot use, so used must cover the whole
                // rest; "40x" is refused.
                ok = used == entry.size() - colon - 1 && count > 0;
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            if (error)
                *error = "Bölüm tanımı anlaşılamadı: \"" + entry + "\" (örnek: Türkçe:40,Matematik:40)";
            return std::nullopt;
        }
        out.push_back({entry.substr(0, colon), count});
    }
    return out;
}

} // namespace forms
