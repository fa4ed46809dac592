#pragma once
// Stage: the output. Takes a reading and where the paper was; returns the JSON object the application
// reads (`readJson`, `detectJson`, `errorJson`), the overlay picture (`drawOverlay`,
// `drawOverlayPlanes`) and fresh file names in the output folder (`reserveImagePath`).

#include "bubblescope/output/output_files.h"
#include "bubblescope/output/output_json.h"
#include "bubblescope/output/overlay.h"
