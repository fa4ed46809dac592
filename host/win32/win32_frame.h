#pragma once

// Windows-only touches of the frameless main window. Built only on Windows.

#include <QtGlobal>

namespace velumo::host::win32 {

// Attach to the console of the parent process (started from a terminal), or, under a debugger
// without one, open a console of our own, so that the engine's and the host's output shows somewhere.
void attachConsole();

// The frame the system still draws: a one-pixel DWM frame at the bottom (keeps the shadow and snap
// animations), rounded corners on Windows 11, and the dark-mode attribute following the user's
// "AppsUseLightTheme" setting. Re-applied when the system colourisation changes.
void applyFrameSetup(quintptr windowHandle);
void applySystemTheme(quintptr windowHandle);

// Installs a native event filter that re-applies the system theme when Windows switches between light
// and dark app mode while the program runs.
void watchSystemTheme(quintptr windowHandle);

} // namespace velumo::host::win32
