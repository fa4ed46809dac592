/*
 * Gives a frameless window its DWM frame and rounded corners, keeps its dark-mode attribute in
 * step with the user's setting, and opens a console for debug output. applyFrameSetup ends by
 * calling applySystemTheme, which reads the setting afresh and so can be repeated freely. The
 * event filter makes the same call later, for the one window handle it holds. watchSystemTheme
 * needs the QCoreApplication to exist already.
 */
#include "win32_frame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>

// windows.h first: the DWM and CRT headers below depend on its definitions.
// clang-format off
#include <windows.h>
#include <dwmapi.h>
#include <io.h>
// clang-format on

namespace velumo::host::win32 {

namespace {
// Not in every SDK's headers.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kWindowCornerPreference = 33;
constexpr int kCornerRound = 2;

void reopen(FILE* stream, int descriptor) {
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0) {
        _dup2(_fileno(stdout), descriptor);
    }
}

class ThemeWatcher : public QAbstractNativeEventFilter {
public:
    explicit ThemeWatcher(HWND hwnd) : m_hwnd(hwnd) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "windows_generic_MSG") {
            const MSG* msg = static_cast<const MSG*>(message);
            // The filter sees messages for other windows of the thread too, hence the handle
            // check.
            if (msg->hwnd == m_hwnd && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) {
                applySystemTheme(reinterpret_cast<quintptr>(m_hwnd));
            }
        }
        // False lets Qt go on handling the message; the filter only observes.
        return false;
    }

private:
    HWND m_hwnd;
};
} // namespace

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    // AllocConsole fails if the process already has a console, and the streams then stay as they
    // are.
    if (IsDebuggerPresent() && AllocConsole()) {
        reopen(stdout, 1);
        reopen(stderr, 2);
        std::ios::sync_with_stdio();
    }
}

void applyFrameSetup(quintptr windowHandle) {
    HWND hwnd = reinterpret_cast<HWND>(windowHandle);
    // MARGINS runs left, right, top, bottom, so the 1 is the bottom edge.
    const MARGINS margins{0, 0, 0, 1};
    DwmExtendFrameIntoClientArea(hwnd, &margins);
    const int corner = kCornerRound;
    // The result is ignored: a Windows version without this attribute returns an error and keeps
    // its own corners.
    DwmSetWindowAttribute(hwnd, kWindowCornerPreference, &corner, sizeof(corner));
    applySystemTheme(windowHandle);
    // SWP_FRAMECHANGED makes Windows recalculate the frame; the other flags make it ignore the
    // zero position and size.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void applySystemTheme(quintptr windowHandle) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS) {
        return; // leave the system default
    }
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(windowHandle), kUseImmersiveDarkMode, &dark, sizeof(dark));
}

void watchSystemTheme(quintptr windowHandle) {
    static ThemeWatcher* watcher = nullptr;
    if (!watcher) {
        // Kept for the life of the process; later calls, even with another handle, change nothing.
        watcher = new ThemeWatcher(reinterpret_cast<HWND>(windowHandle));
        QCoreApplication::instance()->installNativeEventFilter(watcher);
    }
}

} // namespace velumo::host::win32
