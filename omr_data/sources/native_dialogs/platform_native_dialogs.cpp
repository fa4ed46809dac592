/*
 * Chooses the dialog implementation at compile time; the sample folder is passed as a callback, so
 * it is searched for when called.
 */
#include "native_dialogs.h"
#include "omr_data/sources/sample_folder.h"

#ifdef Q_OS_WIN
#include "powershell_native_dialogs.h"
#else
#include "desktop_native_dialogs.h"
#endif

std::shared_ptr<INativeDialogs> makePlatformNativeDialogs() {
    auto sample = [] { return findSampleFolder(); };
#ifdef Q_OS_WIN
    return std::make_shared<PowerShellNativeDialogs>(sample);
#else
    return std::make_shared<DesktopNativeDialogs>(sample);
#endif
}
