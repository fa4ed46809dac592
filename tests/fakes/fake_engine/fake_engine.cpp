// A stand-in for the vision engine, for tests of the code that starts it.
//
// It reads its script from the file named by FAKE_ENGINE_SCRIPT, or else from "fake_engine.json"
// beside itself:
//   {"default": {"stdout": "...", "stderr": "...", "exit": 0, "sleepMs": 0, "repeat": 1},
//    "byInput": {"<file name of --input>": {...same keys...}},
//    "record": "<file>"}
// It appends a JSON line to "record" when it starts (event "start": input file name, arguments,
// working folder, PYTHONIOENCODING) and one when it is done (event "end"); in between it sleeps
// "sleepMs", writes stdout "repeat" times (a flood of output) and stderr exactly as given, and then
// exits with "exit". Without a script it prints nothing and exits with 3.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const char* scriptEnv = std::getenv("FAKE_ENGINE_SCRIPT");
    const fs::path scriptPath =
        scriptEnv ? fs::path(scriptEnv) : fs::path(argv[0]).parent_path() / "fake_engine.json";
    std::ifstream in(scriptPath);
    if (!in) {
        return 3;
    }
    const nlohmann::json script = nlohmann::json::parse(in);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string input;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--input") {
            input = fs::path(args[i + 1]).filename().string();
        }
    }

    const auto record = [&](const nlohmann::json& line) {
        if (!script.contains("record")) {
            return;
        }
        // One write per line: appends of concurrent stand-ins do not interleave.
        const std::string text = line.dump() + "\n";
        if (std::FILE* file = std::fopen(script["record"].get<std::string>().c_str(), "ab")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    };
    const char* encoding = std::getenv("PYTHONIOENCODING");
    record({{"event", "start"},
            {"input", input},
            {"args", args},
            {"cwd", fs::current_path().string()},
            {"pythonioencoding", encoding ? encoding : ""}});

    nlohmann::json step = script.value("default", nlohmann::json::object());
    if (script.contains("byInput") && script["byInput"].contains(input)) {
        step = script["byInput"][input];
    }
    if (const int sleepMs = step.value("sleepMs", 0); sleepMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    const std::string out = step.value("stdout", std::string());
    const std::string err = step.value("stderr", std::string());
    for (int i = step.value("repeat", 1); i > 0; --i) {
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
            break; // the reader has gone (it stopped us for printing too much)
        }
    }
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    record({{"event", "end"}, {"input", input}});
    return step.value("exit", 0);
}
