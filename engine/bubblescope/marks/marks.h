#pragma once
// Stage: the marks. Takes the flat sheet and bubble centres; returns how dark each bubble is against
// the paper around it (`bubbleDarkness`, `PaperLevels`), and from those darknesses the sheet's mark
// scale, one decision per question, the answers and the suspects (`decideAnswers` filling an
// `AnswerReading`, the type every reading of the answers returns).

#include "bubblescope/marks/answer_decisions.h"
#include "bubblescope/marks/answer_reading.h"
#include "bubblescope/marks/mark_reading.h"
