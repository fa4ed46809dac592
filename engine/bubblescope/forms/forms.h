#pragma once
// Stage: our own forms, named by their QR code. Takes the upright flat sheet (or the decoded image)
// and the printed form; returns the page registered on the form's marks, every answer block and
// identity grid on its printed rings and the answers read there (`readPrintedAnswers`, none when they
// do not register), the turn under which a sheet's answers register (`turnThatRegisters`), the form
// of this exam a sheet without a readable code may be (`plainFormThatRegisters`), the page found
// in the decoded image from the form's own print (`locateFormOnImage`), and whether a layout-free
// reading found the blocks the form prints (`blocksFollowPrint`).

#include "bubblescope/forms/answers_past_frame.h"
#include "bubblescope/forms/blocks_on_print.h"
#include "bubblescope/forms/fill_registration.h"
#include "bubblescope/forms/form_placement.h"
#include "bubblescope/forms/paper_from_form.h"
#include "bubblescope/forms/printed_answers.h"
