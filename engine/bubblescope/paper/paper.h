#pragma once
// Stage: the paper. Takes the decoded image (grey) and corners given by hand, if any; returns where
// the paper lies (`locatePaper`: corners and their source), the search's other outlines for a sheet
// that did not read on the first (`otherOutlines`), and the flat sheet cut out of the image along
// four corners (`flattenSheet`: the image and the homography to it); how well an outline matches a
// sheet of paper (`quadEvidence`), which the page found from a form is checked by too.

#include "bubblescope/paper/flatten.h"
#include "bubblescope/paper/paper_finder.h"
#include "bubblescope/paper/paper_location.h"
#include "bubblescope/paper/quad.h"
#include "bubblescope/paper/quad_evidence.h"
