#pragma once
// The words the screens use for the reader of this machine, as pure functions of what was found.

#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"

#include <QString>
#include <optional>

namespace velumo::app {

// The engine's own name: "bubblescope" for the stand-alone program, "bubblescope.py" for the script
// form; empty when no engine was found.
QString engineDisplayName(const std::optional<VisionEngineCommand>& engine);

// "Linux x64", "Windows x64", "macOS ARM64": from QSysInfo's kernel type ("linux", "winnt",
// "darwin") and CPU architecture ("x86_64", "arm64", "i386"); unknown ones are shown as given.
QString platformLabel(const QString& kernelType, const QString& cpuArchitecture);

// "16 mantıksal çekirdek · Linux x64".
QString deviceLine(int logicalProcessors, const QString& platform);

} // namespace velumo::app
