#pragma once
// Stage: the grids. Takes the flat grey sheet; returns its printed bubbles (`findBubbleCandidates`),
// the grids they stand in (`groupIntoGrids`: rows x columns of centres, all kept) and which grids are
// the answer blocks, row by row, question by question (`layOutAnswers`).

#include "bubblescope/grids/answer_layout.h"
#include "bubblescope/grids/bubble_candidates.h"
#include "bubblescope/grids/bubble_grid.h"
#include "bubblescope/grids/column_glyphs.h"
#include "bubblescope/grids/printed_numbering.h"
#include "bubblescope/grids/question_numbers.h"
