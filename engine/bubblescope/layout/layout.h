#pragma once
// Stage: a known layout. Takes a layout file (our own layout JSON or an OMRChecker template.json) and
// the decoded image with the page's corners on it; returns the layout (`loadLayoutFile`, a Turkish
// message for a bad file), and the sheet read where the layout puts its bubbles: the page flattened
// in the layout's proportion, every block and bubble moved onto its printed place, the answers in the
// layout's numbering and its identity fields (`readWithLayout`). No grid is searched.

#include "bubblescope/layout/layout_file.h"
#include "bubblescope/layout/layout_reading.h"
#include "bubblescope/layout/sheet_layout.h"
