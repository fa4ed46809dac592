#pragma once
// Stage: the output. Takes a reading and where the paper was; returns the JSON object the application
// reads (`readJson`, `noFormJson`, `detectJson`, `errorJson`), the overlay picture (`drawOverlay`,
// `drawOverlayPlanes`) and the JPEG files written under fresh names in the output folder
// (`writeImage`, `writeOverlay`, `shownCopy` for their size, `removeWritten` after a later failure).

#include "bubblescope/output/output_files.h"
#include "bubblescope/output/output_images.h"
#include "bubblescope/output/output_json.h"
#include "bubblescope/output/overlay.h"
