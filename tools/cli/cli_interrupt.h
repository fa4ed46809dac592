#pragma once
// Ctrl-C and SIGTERM during velumo-cli: the first one asks the running scan to stop after the files
// being read, so that what was read is still exported (marked as partial); a second one ends the
// program at once. The engines it started end with it either way.

// Installs the handlers (POSIX; nothing elsewhere). Call once, after the application object exists.
void installCliInterruptHandlers();

// True once an interrupt has arrived.
bool cliInterruptRequested();

// The exit status after an interrupt (128 + SIGINT, as shells report it).
inline constexpr int kCliExitInterrupted = 130;
