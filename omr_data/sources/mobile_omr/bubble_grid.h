#pragma once
// The fixed answer grid the on-device reader lays over a flat sheet image, and the rule that turns
// one question's bubble luminances into a choice and a review flag. Pure integer geometry: no
// timing marks or printed features are searched, the grid follows from the question and choice
// counts and the flat image's size alone.

#include "omr_domain/entities/choice_letters.h"

#include <QList>

struct BubbleGrid {
    int columns = 1;       // k: 1 up to 20 questions, else 2
    int rowsPerColumn = 0; // R = ceil(Q / k)
    int left = 0;          // round(0.12 W)
    int right = 0;         // round(0.90 W)
    int top = 0;           // round(0.20 H)
    int bottom = 0;        // round(0.92 H)
    int columnWidth = 0;   // cw = (right - left) / k
    int rowHeight = 0;     // rh = (bottom - top) / max(R, 1)
    int firstOffset = 0;   // o = round(0.16 cw)
    int choiceSpan = 0;    // a = round(0.76 cw)
    int pitch = 0;         // p = max(a / C, 4)
    int radius = 0;        // r = max(min(p, rh) / 3, 3)

    struct Point {
        int x = 0;
        int y = 0;
    };
    // Centre of choice j of question i; questions run down the first column, then the second.
    Point centre(int question, int choice) const;
};

// The grid for a flat image of width x height pixels. choiceCount must be at least 1.
BubbleGrid bubbleGridFor(int width, int height, int questionCount, int choiceCount);

struct BubbleDecision {
    Choice choice;        // none = blank
    bool flagged = false; // needs a human look
};

// Marked when the darkest bubble is clearly darker than the median (gap >= 24) and dark in itself
// (< 195); flagged then when a second bubble is nearly as dark. A blank is flagged when a faint mark
// shows (gap >= 14 and darkest < 185). luminance must hold at least one value.
BubbleDecision classifyBubbles(const QList<double>& luminance);
