// bubblescope: reads one answer sheet image and prints one JSON object on the last line of stdout.

#include "bubblescope/run/run.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // One image per process and several processes at once: OpenCV's worker pool would only add thread
    // start-up and contention.
    cv::setNumThreads(0);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (bubblescope::asksForHelp(args)) {
        std::cout << bubblescope::usageText();
        return 0;
    }
    const auto parsed = bubblescope::parseCommandLine(args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::cout << bubblescope::errorJson(*problem).dump() << '\n';
        std::cerr << "bubblescope: " << *problem << '\n' << bubblescope::usageText();
        return 2;
    }
    try {
        const auto outcome = bubblescope::runEngine(std::get<bubblescope::CommandLine>(parsed), {}, started);
        std::cout << outcome.result.dump() << '\n';
        if (outcome.exitCode != 0) {
            std::cerr << outcome.error << '\n';
        }
        return outcome.exitCode;
    } catch (const std::exception& e) {
        // Nothing is expected to throw; should a library still do so, the caller gets a readable line.
        std::cout << bubblescope::errorJson(std::string("İç hata: ") + e.what()).dump() << '\n';
        std::cerr << "bubblescope: iç hata: " << e.what() << '\n';
        return 1;
    }
}
