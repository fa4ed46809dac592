#pragma once
// Stage: a known layout. Takes a layout file (our own layout JSON or an OMRChecker template.json) and
// the decoded image with the page's corners on it; returns the layout (`loadLayoutFile`, a Turkish
// message for a bad file), the layout placed on the page (`placeLayout`: the page flattened in the
// layout's proportion and turned upright, every block and bubble moved onto its printed place, the
// blocks not on the page or in doubt), and the sheet read there (`readPlacedLayout`: the answers in
// the layout's numbering, its identity fields). No grid is searched.

#include "bubblescope/layout/layout_file.h"
#include "bubblescope/layout/layout_reading.h"
#include "bubblescope/layout/sheet_layout.h"
