#pragma once
// What a student puts on one sheet: the marks in millimetres and the truth they stand for.
// Pure planning, no pixels: the painter draws a plan, the truth writer describes it.

#include "forms/form_layout.h"
#include "synth_random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sheetsynth {

enum class Instrument { pencil, pen };

enum class MarkStyle {
    fill,   // a filled bubble (coverage says how much of it)
    erased, // what is left of a rubbed-out pencil fill
    tick,   // a check mark drawn through the bubble
};

struct Mark {
    forms::Bubble bubble; // where (mm)
    MarkStyle style = MarkStyle::fill;
    double coverage = 1.0; // 0..1 of the bubble area
    double darkness = 0.8; // 0..1 of the instrument's full darkness
    std::uint64_t seed = 0;
};

// How a question was answered; names are written into the truth file.
enum class Situation {
    single,            // one clear mark
    blank,             // nothing
    erasedBlank,       // only a faint erasure: blank, nothing to review
    partialClear,      // one mark that covers most of the bubble: still clear
    doubleMark,        // two or more clear marks: no answer, must be reviewed
    erasureNextToMark, // a clear mark beside an erasure: the mark, reviewed
    faintSecond,       // a clear mark and a light partial second one: the mark, reviewed
    partialMaybe,      // one small or faint mark: maybe meant, reviewed
    tick,              // a tick instead of a fill: meant, reviewed
};
const char* situationName(Situation s);

struct QuestionPlan {
    int question = 0; // 0-based
    Situation situation = Situation::blank;
    std::optional<int> choice; // the intended choice, none when blank or ambiguous by design
    bool mustReview = false;
    std::vector<int> markedChoices; // every bubble that got ink, in choice order
};

struct FieldPlan {
    forms::GridKind kind = forms::GridKind::studentNumber;
    std::string label;
    int columns = 0;
    int rows = 0;
    std::vector<std::vector<int>> marked; // per column: marked rows (symbols) in order
    std::optional<std::string> value;     // as a reader should report it (see truth format)
    std::vector<int> suspectColumns;      // 0-based: blank or doubly marked (blank name columns are gaps)
    std::optional<std::string> intended;  // what the student meant to write (before slips)
};

struct Stroke {
    std::vector<forms::PointMm> path;
    double widthMm = 0.5;
    double darkness = 0.6;
};

struct Handwriting {
    forms::RectMm box;
    std::string text; // ASCII, drawn with a script font
};

struct SheetPlan {
    Instrument instrument = Instrument::pencil;
    bool blueInk = false;
    double pressure = 0.8; // the student's usual darkness
    std::vector<QuestionPlan> questions;
    std::vector<FieldPlan> fields; // studentName, studentNumber, tcKimlikNo, booklet
    std::optional<bool> tcKimlikValid;
    std::vector<Mark> marks;
    std::vector<Stroke> strays;
    std::vector<Handwriting> handwriting;
};

// Rates of each answer situation (the rest are single clear marks).
struct MarkRates {
    double blank = 0.06;
    double erasedBlank = 0.01;
    double partialClear = 0.03;
    double doubleMark = 0.02;
    double erasureNextToMark = 0.02;
    double faintSecond = 0.01;
    double partialMaybe = 0.01;
    double tick = 0.008;
    // The sheet is scanned at one bit per pixel: faint ink would vanish under the threshold, so the
    // student presses hard and nothing on the sheet depends on a faint mark (no erasures, no light
    // second marks, "maybe" fills are small rather than light).
    bool bilevelCapture = false;
};

// `examQuestions` < the printed count: an exam that uses only the first questions of the form
// (a 40-question exam on a 120-question sheet); the rest stay empty and are not in the plan.
SheetPlan planSheet(const forms::FormLayout& layout, Random& rng, const MarkRates& rates = {},
                    int examQuestions = -1);

} // namespace sheetsynth
