// A stand-in engine for the benchmark's own tests: it "reads" a generated sheet by echoing the
// truth file beside it, in the engine's output format. VELUMO_STANDIN_MODE=blank makes it answer
// every question blank without flagging anything (a reader that misses every mark).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

int main(int argc, char** argv) {
    std::string input;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--input")
            input = argv[i + 1];
    const std::string truthPath = input.substr(0, input.rfind('.')) + ".truth.json";
    std::ifstream in(truthPath);
    if (!in) {
        std::printf("{\"status\":\"error\",\"message\":\"decode_failed\"}\n");
        return 0;
    }
    const auto truth = nlohmann::ordered_json::parse(in);
    const char* mode = std::getenv("VELUMO_STANDIN_MODE");
    const bool blank = mode && std::string(mode) == "blank";
    nlohmann::ordered_json out;
    out["status"] = "ok";
    out["detectedChoices"] = nlohmann::ordered_json::array();
    out["suspects"] = nlohmann::ordered_json::array();
    for (const auto& a : truth["answers"]) {
        out["detectedChoices"].push_back(blank ? nlohmann::ordered_json(nullptr) : a["choice"]);
        if (!blank && a["mustReview"].get<bool>())
            out["suspects"].push_back({{"questionIndex", a["question"].get<int>() - 1},
                                       {"kind", "ambiguous"},
                                       {"choices", a["marked"]},
                                       {"levels", nlohmann::ordered_json::array()}});
    }
    for (const char* key : {"studentNumber", "studentName", "booklet", "tcKimlikNo", "qrCode"})
        out[key] = blank || truth[key].is_null() ? nlohmann::ordered_json("") : truth[key];
    out["engineNote"] = "truth echo (not OpenCV)";
    std::printf("log line before the result\n%s\n", out.dump().c_str());
    return 0;
}
