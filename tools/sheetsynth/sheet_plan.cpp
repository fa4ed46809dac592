/*
 * Decides everything a pupil puts on one sheet, and records beside each mark what a reader should
 * make of it. planSheet first settles the pen or pencil and its pressure, since later darknesses
 * depend on them, then goes through the questions, the identity grids and the stray strokes.
 * Planner works by reference on the same plan and random stream, so any added or reordered draw
 * changes all that follows. For a grid the slip comes before both the painting and the settling,
 * so that ink and recorded value agree.
 */
#include "sheet_plan.h"

#include "identity_values.h"

#include <algorithm>

namespace sheetsynth {
namespace {

using forms::GridKind;

// Darkness bands that keep the truth decidable by eye: a lone fill lighter than 0.1 is a rubbed-out
// mark (blank), a lone fill from 0.18 up is a "maybe" a person must see, an erasure beside a clear
// mark stays under half that mark's darkness.
struct Planner {
    // References, not copies: marks added through the Planner appear at once in the caller's plan,
    // which must outlive it.
    const forms::FormLayout& layout;
    Random& rng;
    SheetPlan& plan;

    // The floor of 0.05 and the cap of 1 keep the darkness usable at any pressure.
    double jitter(double v, double spread) { return std::clamp(v + rng.uniform(-spread, spread), 0.05, 1.0); }

    // Darkness is stored as given, so callers keep it in range; only the coverage is clamped. Each
    // mark also takes one number from the stream.
    void fill(const forms::Bubble& b, double coverage, double darkness) {
        plan.marks.push_back({b, MarkStyle::fill, std::clamp(coverage, 0.0, 1.0), darkness, rng.next()});
    }
    // At least 0.88 covered, clearly apart from the 0.62 to 0.8 of a partialClear mark.
    void fullFill(const forms::Bubble& b) { fill(b, rng.uniform(0.88, 1.0), jitter(plan.pressure, 0.05)); }

    // Never returns c itself: with 5 choices and c = 3, steps of 1 to 4 give 4, 0, 1 and 2. Needs
    // at least two choices.
    int otherChoice(int c, int choices) { return (c + rng.integer(1, choices - 1)) % choices; }

    // Picks one situation for a question, adds its marks to the plan and returns the expected
    // reading. out.choice is set only when one answer is meant, and mustReview when a person has
    // to look at it.
    QuestionPlan question(const forms::Question& q, const MarkRates& r) {
        const int choices = int(q.bubbles.size());
        QuestionPlan out;
        out.question = q.index;
        const int c = rng.integer(0, choices - 1);
        const bool pencil = plan.instrument == Instrument::pencil;
        double u = rng.unit();
        // Lays the rates end to end on one draw. With blank 0.05 and erasedBlank 0.03, u = 0.06
        // misses blank, leaves 0.01 and hits erasedBlank. The order of the calls therefore
        // matters, and what the rates leave over goes to single.
        auto take = [&u](double rate) {
            const bool hit = u < rate;
            u -= rate;
            return hit;
        };
        if (take(r.blank)) {
            out.situation = Situation::blank;
        } else if (take(r.erasedBlank) && pencil) {
            // Erasures need a pencil. For a pen the hit has already made u negative, so the next
            // take succeeds and the question becomes partialClear.
            out.situation = Situation::erasedBlank;
            plan.marks.push_back(
                {q.bubbles[c], MarkStyle::erased, rng.uniform(0.8, 1.0), rng.uniform(0.04, 0.1), rng.next()});
        } else if (take(r.partialClear)) {
            // Incomplete but dark, so it counts as a plain answer without review.
            out.situation = Situation::partialClear;
            out.choice = c;
            fill(q.bubbles[c], rng.uniform(0.62, 0.8), jitter(plan.pressure, 0.05));
        } else if (take(r.doubleMark)) {
            // Two equally strong marks: neither is the answer, so choice is not set.
            out.situation = Situation::doubleMark;
            out.mustReview = true;
            fullFill(q.bubbles[c]);
            fullFill(q.bubbles[otherChoice(c, choices)]);
        } else if (take(r.erasureNextToMark) && pencil) {
            out.situation = Situation::erasureNextToMark;
            out.choice = c;
            out.mustReview = true;
            // The cap matters for light hands: at pressure 0.5 the erasure is at most 0.225 dark,
            // however high the draw. A pen's hit moves on to faintSecond in the same way as above.
            plan.marks.push_back({q.bubbles[otherChoice(c, choices)], MarkStyle::erased,
                                  rng.uniform(0.85, 1.0),
                                  std::min(rng.uniform(0.12, 0.28), 0.45 * plan.pressure), rng.next()});
            fullFill(q.bubbles[c]);
        } else if (take(r.faintSecond)) {
            out.situation = Situation::faintSecond;
            out.choice = c;
            out.mustReview = true;
            fullFill(q.bubbles[c]);
            // Weaker in both area and darkness: at pressure 0.8 it is 0.36 to 0.48 dark.
            fill(q.bubbles[otherChoice(c, choices)], rng.uniform(0.25, 0.45),
                 plan.pressure * rng.uniform(0.45, 0.6));
        } else if (take(r.partialMaybe)) {
            out.situation = Situation::partialMaybe;
            out.choice = c;
            out.mustReview = true;
            // Doubt comes in two forms, a small dark spot or a full but pale fill. Pale grey does
            // not survive a two-level capture, so there only the small spot is used.
            if (rng.chance(0.5) || r.bilevelCapture)
                fill(q.bubbles[c], rng.uniform(0.2, 0.4), jitter(plan.pressure, 0.05));
            else
                fill(q.bubbles[c], rng.uniform(0.85, 1.0),
                     std::min(rng.uniform(0.18, 0.32), 0.5 * plan.pressure));
        } else if (take(r.tick)) {
            out.situation = Situation::tick;
            out.choice = c;
            out.mustReview = true;
            // A tick crosses little of the bubble, hence the fixed low coverage with normal
            // darkness.
            plan.marks.push_back(
                {q.bubbles[c], MarkStyle::tick, 0.2, jitter(plan.pressure, 0.05), rng.next()});
        } else {
            out.situation = Situation::single;
            out.choice = c;
            fullFill(q.bubbles[c]);
        }
        return out;
    }

    // Marks the rows of one grid column; returns them for the field truth.
    void markColumn(const forms::IdentityGrid& g, int column, const std::vector<int>& rows) {
        for (int row : rows)
            fullFill(g.bubbles[column][row]);
    }

    // Builds the field as the pupil meant it, before any slip. Column c takes entry c of intended;
    // an empty entry, or a list that ends early, leaves the column unmarked.
    FieldPlan field(const forms::IdentityGrid& g, std::vector<std::optional<int>> intended) {
        FieldPlan f;
        f.kind = g.kind;
        f.label = g.label;
        f.columns = g.columns;
        f.rows = int(g.symbols.size()); // symbols per reading unit (5 for the booklet row)
        // The booklet row is a single choice spread over several columns, so it has one reading
        // unit instead of one per column.
        f.marked.resize(g.kind == GridKind::booklet ? 1 : g.columns);
        std::string meant;
        for (size_t c = 0; c < intended.size() && c < f.marked.size(); ++c) {
            if (intended[c])
                f.marked[c].push_back(*intended[c]);
            meant += intended[c] ? g.symbols[*intended[c]] : " ";
        }
        // Only trailing blanks go. Leading and inner ones stay, so that a position in the text
        // still matches its column when the write-in boxes are filled.
        while (!meant.empty() && meant.back() == ' ')
            meant.pop_back();
        if (!meant.empty())
            f.intended = meant;
        return f;
    }

    // A slip: a second mark in one column (double) or a skipped column (blank).
    void slip(FieldPlan& f, double doubleRate, double blankRate) {
        // Only columns with exactly one mark can slip, so an empty field stays empty and makes no
        // draw.
        std::vector<int> filled;
        for (int c = 0; c < int(f.marked.size()); ++c)
            if (f.marked[c].size() == 1)
                filled.push_back(c);
        if (filled.empty())
            return;
        const int rowCount = f.rows;
        // At most one slip per field. The blank rate is tried only when the double misses, so 0.03
        // and 0.02 give 3 % and about 1.9 %.
        if (rng.chance(doubleRate)) {
            auto& col = f.marked[rng.pick(filled)];
            // The step is never a multiple of rowCount, so the second mark lands on another row:
            // with 10 rows, 7 plus 5 wraps to 2, and the column is sorted to 2, 7.
            col.push_back((col[0] + rng.integer(1, rowCount - 1)) % rowCount);
            std::sort(col.begin(), col.end());
        } else if (rng.chance(blankRate)) {
            f.marked[rng.pick(filled)].clear();
        }
    }

    // Works out the value a correct reader gets from the marks as they now stand. In a digit grid,
    // rows {1}, {}, {2, 7}, {4} give "1 ?4" with columns 1 and 2 suspect. In a name an empty
    // column is an ordinary gap and is not suspect.
    static void settle(FieldPlan& f, const forms::IdentityGrid& g) {
        const bool name = f.kind == GridKind::studentName;
        std::string value;
        for (int c = 0; c < int(f.marked.size()); ++c) {
            const auto& rows = f.marked[c];
            if (rows.empty()) {
                value += " ";
                if (!name)
                    f.suspectColumns.push_back(c);
            } else if (rows.size() > 1) {
                value += "?";
                f.suspectColumns.push_back(c);
            } else {
                value += g.symbols[rows[0]];
            }
        }
        // With no marks at all the value stays unset, which differs from an empty string; outside
        // names the columns are already listed as suspect.
        const auto first = value.find_first_not_of(' ');
        if (first == std::string::npos)
            return;
        value = value.substr(first, value.find_last_not_of(' ') - first + 1);
        f.value = value;
        if (f.kind == GridKind::tcKimlikNo) {
            // A complete number that fails the checksum is still the value; its failing columns are
            // what a reader must point the user at.
            for (int c : tcKimlikFailingColumns(value))
                f.suspectColumns.push_back(c);
            // The checksum columns were appended after those found in the loop, so order has to be
            // restored.
            std::sort(f.suspectColumns.begin(), f.suspectColumns.end());
        }
    }
};

// Compares whole strings, since these letters take more than one byte in UTF-8. Only the capitals
// listed are changed; anything else comes back as it is.
std::string asciiFold(const std::string& letter) {
    static const std::vector<std::pair<std::string, std::string>> folds = {
        {"Ç", "C"}, {"Ğ", "G"}, {"İ", "I"}, {"Ö", "O"}, {"Ş", "S"}, {"Ü", "U"}};
    for (const auto& [from, to] : folds)
        if (letter == from)
            return to;
    return letter;
}

} // namespace

// These strings are separate from the enumerator names: doubleMark is written as "double". Without
// a default case a compiler can warn when a new situation is not handled here.
const char* situationName(Situation s) {
    switch (s) {
    case Situation::single:
        return "single";
    case Situation::blank:
        return "blank";
    case Situation::erasedBlank:
        return "erasedBlank";
    case Situation::partialClear:
        return "partialClear";
    case Situation::doubleMark:
        return "double";
    case Situation::erasureNextToMark:
        return "erasureNextToMark";
    case Situation::faintSecond:
        return "faintSecond";
    case Situation::partialMaybe:
        return "partialMaybe";
    case Situation::tick:
        return "tick";
    }
    return "single";
}

SheetPlan planSheet(const forms::FormLayout& layout, Random& rng, const MarkRates& rates, int examQuestions) {
    SheetPlan plan;
    // Four sheets in five are in pencil. Blue ink is drawn for pens only, so it appears on about
    // 12 % of all sheets.
    plan.instrument = rng.chance(0.8) ? Instrument::pencil : Instrument::pen;
    plan.blueInk = plan.instrument == Instrument::pen && rng.chance(0.6);
    // Some students press lightly all over the sheet; thresholds must come from the sheet itself.
    plan.pressure = plan.instrument == Instrument::pen ? rng.uniform(0.8, 0.95) : rng.uniform(0.5, 0.95);
    MarkRates effective = rates;
    // Two levels keep no grey, so the pressure is raised to at least 0.8 and the situations built
    // on pale marks are switched off. Their share goes to single.
    if (rates.bilevelCapture) {
        plan.pressure = std::max(plan.pressure, 0.8);
        effective.erasedBlank = effective.erasureNextToMark = effective.faintSecond = 0;
    }
    Planner p{layout, rng, plan};

    for (const auto& q : layout.questions) {
        // Stopping here relies on questions being in index order. An exam of 30 keeps indices
        // below 30; later questions get neither marks nor an entry in the plan.
        if (examQuestions >= 0 && q.index >= examQuestions)
            break;
        auto qp = p.question(q, effective);
        // Reads the touched choices back from the marks instead of the situation, matching bubbles
        // by position. Erased and faint marks count too.
        std::vector<int> inked;
        for (const auto& m : plan.marks)
            for (size_t c = 0; c < q.bubbles.size(); ++c)
                if (m.bubble.x == q.bubbles[c].x && m.bubble.y == q.bubbles[c].y)
                    inked.push_back(int(c));
        std::sort(inked.begin(), inked.end());
        // unique drops only neighbouring repeats, so the sort must come first.
        inked.erase(std::unique(inked.begin(), inked.end()), inked.end());
        qp.markedChoices = inked;
        plan.questions.push_back(qp);
    }

    // Drawn once, so a pupil fills in the boxes of the whole sheet or of none.
    const bool writesInBoxes = rng.chance(0.7);
    for (const auto& g : layout.grids) {
        std::vector<std::optional<int>> intended;
        FieldPlan f;
        if (g.kind == forms::GridKind::studentName) {
            // About 2 % of the sheets have no name at all.
            if (!rng.chance(0.02)) {
                for (const auto& letter : splitUtf8(randomStudentName(rng, g.columns))) {
                    // A letter without a bubble leaves its column empty rather than being dropped,
                    // so the letters after it keep their places.
                    const auto at = std::find(g.symbols.begin(), g.symbols.end(), letter);
                    intended.push_back(at == g.symbols.end()
                                           ? std::nullopt
                                           : std::optional<int>(int(at - g.symbols.begin())));
                }
            }
            f = p.field(g, intended);
            p.slip(f, 0.03, 0.0);
        } else if (g.kind == forms::GridKind::studentNumber) {
            // A short number is filled from the left and leaves the last columns empty. The range
            // 3 to columns - 1 needs a grid of at least four columns.
            const int digits = rng.chance(0.85) ? g.columns : rng.integer(3, g.columns - 1);
            for (int c = 0; c < digits; ++c)
                intended.push_back(rng.integer(0, 9));
            f = p.field(g, intended);
            p.slip(f, 0.03, 0.02);
        } else if (g.kind == forms::GridKind::tcKimlikNo) {
            // One draw splits three ways: 85 % a valid number, 8 % an invalid one and 7 % nothing,
            // in which case tcKimlikValid is left alone.
            const double u = rng.unit();
            if (u < 0.93) {
                const bool valid = u < 0.85;
                plan.tcKimlikValid = valid;
                for (char ch : randomTcKimlik(rng, valid))
                    intended.push_back(ch - '0');
            }
            f = p.field(g, intended);
            p.slip(f, 0.02, 0.01);
        } else {
            // One pupil in twenty forgets the booklet; otherwise one of the first five symbols is
            // picked.
            if (!rng.chance(0.05))
                intended.push_back(rng.integer(0, 4));
            f = p.field(g, intended);
            p.slip(f, 0.03, 0.0);
        }
        // Runs after the slip, so a doubled column gets both marks and a skipped one gets none.
        for (int c = 0; c < int(f.marked.size()); ++c)
            p.markColumn(g, g.kind == forms::GridKind::booklet ? 0 : c, f.marked[c]);
        Planner::settle(f, g);
        // The boxes show what was meant, not what was marked, so after a slip the handwriting and
        // the bubbles disagree as they would on a real sheet.
        if (writesInBoxes && f.intended) {
            const auto letters = splitUtf8(*f.intended);
            for (size_t c = 0; c < letters.size() && c < g.writeInBoxes.size(); ++c)
                if (letters[c] != " ")
                    plan.handwriting.push_back({g.writeInBoxes[c], asciiFold(letters[c])});
        }
        plan.fields.push_back(std::move(f));
    }

    // Doodles and slips of the pencil, only where nothing is printed.
    const std::vector<forms::RectMm> free = {{165, 54, 30, 91}, {104.5, 40, 6, 100}, {18, 287.5, 170, 4.5}};
    if (rng.chance(0.4)) {
        const int n = rng.integer(1, 3);
        for (int i = 0; i < n; ++i) {
            const auto& area = rng.pick(free);
            Stroke s;
            s.widthMm = rng.uniform(0.3, 0.7);
            s.darkness = plan.pressure * rng.uniform(0.6, 1.0);
            // Starts inside the chosen rectangle.
            forms::PointMm at{rng.uniform(area.x, area.x + area.w), rng.uniform(area.y, area.y + area.h)};
            const int points = rng.integer(2, 7);
            for (int k = 0; k < points; ++k) {
                s.path.push_back(at);
                // A random walk in steps of about 3 mm, held inside the rectangle so that the
                // stroke cannot run over bubbles and change an answer.
                at.x = std::clamp(at.x + rng.normal(0, 3), area.x, area.x + area.w);
                at.y = std::clamp(at.y + rng.normal(0, 3), area.y, area.y + area.h);
            }
            plan.strays.push_back(std::move(s));
        }
    }
    return plan;
}

} // namespace sheetsynth
