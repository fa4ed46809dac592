#pragma once
// Runs the engine as the application does: one process per image, arguments only, output read
// from the last line of standard output.

#include "bench_scoring.h"

#include <QString>

namespace bench {

struct EngineRun {
    EngineReading reading;
    double wallMs = 0; // process start to exit
};

// `cpu` >= 0 pins the child to that processor (for the one-core timing sample).
EngineRun runEngine(const QString& engine, const ExpectedSheet& sheet, int cpu, int timeoutMs = 120000);

// Pins the calling thread to `cpu`; false when the system refuses.
bool pinThisThread(int cpu);

// Decoding the image only, in this process: the yardstick for the read time.
double decodeMs(const std::string& imagePath);

} // namespace bench
