#pragma once
// Stage: one flat sheet read whole. Takes the flat grey sheet, the exam's question and choice counts
// (and the decoded image, to search for a QR code the flat sheet does not show); returns the sheet
// turned upright, its answers (at our forms' printed places where they register, else layout-free),
// its identity fields and QR code, and whether the answers registered (`readSheet` -> `SheetRead`).

#include "bubblescope/sheet/sheet_identity.h"
#include "bubblescope/sheet/sheet_reader.h"
