/*
 * Turns a layout file into a checked SheetLayout or a Turkish message. loadLayoutFile tests the
 * path and size, reads the bytes and passes them with the parent folder to parseLayout, which
 * picks a parser by content and puts either parser's result through layoutProblem. JSON exceptions
 * become messages inside parseLayout.
 */
#include "bubblescope/layout/layout_file.h"

#include "bubblescope/layout/omrchecker_template.h"
#include "bubblescope/layout/velumo_layout.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bubblescope {

std::variant<SheetLayout, std::string> parseLayout(const std::string& text, const std::string& folder) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return std::string("Form tanımı geçerli bir JSON değil.");
    }
    std::variant<SheetLayout, std::string> parsed;
    try {
        if (isVelumoLayout(object)) {
            parsed = velumoLayout(object);
        } else if (isOmrCheckerTemplate(object)) {
            parsed = omrCheckerLayout(object, folder);
        } else {
            return std::string("Form tanımının biçimi tanınmadı: Velumo form düzeni ya da OMRChecker "
                               "template.json bekleniyor.");
        }
    } catch (const nlohmann::json::exception&) {
        // A value of an unexpected type deep inside (a number where a list belongs).
        return std::string("Form tanımında beklenmeyen türde bir değer var.");
    }
    // A message from either parser skips this check and is returned as it is; an empty problem
    // means the layout passed.
    if (const auto* layout = std::get_if<SheetLayout>(&parsed)) {
        if (std::string problem = layoutProblem(*layout); !problem.empty()) {
            return problem;
        }
    }
    return parsed;
}

std::variant<SheetLayout, std::string> loadLayoutFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return "Form tanımı dosyası bulunamadı: " + path;
    }
    if (!fs::is_regular_file(path, ec)) {
        return "Form tanımı bir dosya değil: " + path;
    }
    const auto size = fs::file_size(path, ec);
    // On failure file_size returns the largest uintmax_t, which the cast turns into -1, below the
    // limit: only ec catches it.
    if (ec || static_cast<long long>(size) > kMaxLayoutFileBytes) {
        return "Form tanımı dosyası okunamadı ya da çok büyük: " + path;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets failbit without eofbit and stops here; an empty file gets through and is
    // refused by the JSON parse.
    if (!in && !in.eof()) {
        return "Form tanımı dosyası okunamadı: " + path;
    }
    // A bare file name has no parent path, so the folder is then an empty string.
    auto parsed = parseLayout(text.str(), fs::path(path).parent_path().string());
    if (auto* error = std::get_if<std::string>(&parsed)) {
        return *error + " (" + path + ")";
    }
    return parsed;
}

} // namespace bubblescope
