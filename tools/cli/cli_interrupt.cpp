#include "tools/cli/cli_interrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onInterrupt(int signal) {
    if (g_interrupted.exchange(true)) {
        // The second one: no more waiting for the files being read.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void installCliInterruptHandlers() {
#ifdef SIGINT
    std::signal(SIGINT, onInterrupt);
#endif
#ifdef SIGTERM
    std::signal(SIGTERM, onInterrupt);
#endif
}

bool cliInterruptRequested() {
    return g_interrupted.load();
}
