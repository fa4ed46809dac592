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

// Decoding the image only, as a fresh process of `decoder` (a bare full-size decode) pinned to `cpu`
// like the engine: the yardstick for the read time. One image decoded once pays what the engine's own
// process pays, its start and the first touch of its pixel buffers (on a virtual machine the page
// faults of a 300-dpi page's buffer alone cost about 30 ms); a decode repeated in a long-lived process
// reuses its warm heap and takes about half as long, which is no image's real cost. -1 when the
// decoder fails or cannot be started.
double decodeProcessMs(const QString& decoder, const std::string& imagePath, int cpu);

} // namespace bench
