#include "bubblescope/layout/layout_reading.h"

#include <algorithm>
#include <map>

namespace bubblescope {
namespace {

// Every bubble's darkness (centre disc) and darkest quarter, per field, as the marks stage measures it.
struct FieldSample {
    const LayoutField* field = nullptr;
    std::vector<cv::Point2f> centres;
    float diameter = 0;
    std::vector<double> darkness, peaks;
    bool doubtful = false; // its block's place is in doubt: whatever it reads is flagged
};

float bubbleDiameter(const LayoutBubble& b, float scale) {
    return std::min(b.size.width, b.size.height) * scale;
}

std::vector<FieldSample> sampleFields(const PlacedLayout& placed, const SheetLayout& layout,
                                      const EngineOptions& options) {
    std::vector<float> diameters;
    for (const auto& block : layout.blocks) {
        for (const auto& field : block.fields) {
            for (const auto& b : field.bubbles) {
                diameters.push_back(bubbleDiameter(b, placed.pixelsPerUnit));
            }
        }
    }
    std::nth_element(diameters.begin(), diameters.begin() + static_cast<std::ptrdiff_t>(diameters.size() / 2),
                     diameters.end());
    const PaperLevel paper(placed.flat, diameters[diameters.size() / 2]);
    std::vector<FieldSample> out;
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
        for (std::size_t f = 0; f < layout.blocks[k].fields.size(); ++f) {
            FieldSample s;
            s.field = &layout.blocks[k].fields[f];
            // Where some block is not on the page or lies in doubt, the page itself was likely cut out
            // wrong, and a block that seems to fit may fit a column or a row over: all are flagged.
            s.doubtful = !placed.whole() || placed.doubtfulBlocks() > 0;
            // A block not on the page, or a field reaching past the image's edge: not read.
            if (!placed.blockSeen[k] || placed.fieldOffImage[k][f]) {
                out.push_back(std::move(s));
                continue;
            }
            s.centres = placed.centres[k][f];
            for (std::size_t i = 0; i < s.centres.size(); ++i) {
                const float d = bubbleDiameter(s.field->bubbles[i], placed.pixelsPerUnit);
                s.diameter = std::max(s.diameter, d);
                s.darkness.push_back(bubbleDarkness(placed.flat, paper, s.centres[i], d, options.marks));
                s.peaks.push_back(bubblePeakDarkness(placed.flat, paper, s.centres[i], d, options.marks));
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

// A field's bubbles as a grid of one row (an answer) or one column (an identity column), for the
// overlay and for the places the output reports.
BubbleGrid gridOf(const FieldSample& s, bool row) {
    BubbleGrid g;
    g.rows = row ? 1 : static_cast<int>(s.centres.size());
    g.cols = row ? static_cast<int>(s.centres.size()) : 1;
    g.centres = s.centres;
    g.observed.assign(s.centres.size(), 1);
    g.diameter = s.diameter;
    if (s.centres.size() > 1) {
        (row ? g.colPitch : g.rowPitch) = static_cast<float>(cv::norm(s.centres[1] - s.centres[0]));
    }
    return g;
}

void readAnswers(const std::vector<FieldSample>& samples, int questionCount, const MarkTuning& tuning,
                 AnswerReading& reading) {
    std::vector<std::vector<double>> darkness(static_cast<std::size_t>(questionCount));
    std::vector<std::vector<double>> peaks(static_cast<std::size_t>(questionCount));
    reading.layout.questions.assign(static_cast<std::size_t>(questionCount), QuestionSlot{});
    int choices = 0;
    for (const auto& s : samples) {
        const int q = s.field->question;
        if (q < 1 || q > questionCount || s.centres.empty()) {
            continue;
        }
        reading.grids.push_back(gridOf(s, true));
        const int grid = static_cast<int>(reading.grids.size()) - 1;
        reading.layout.blocks.push_back(grid);
        reading.layout.blockQuestionCounts.push_back(1);
        reading.layout.questions[static_cast<std::size_t>(q - 1)] = {grid, 0};
        darkness[static_cast<std::size_t>(q - 1)] = s.darkness;
        peaks[static_cast<std::size_t>(q - 1)] = s.peaks;
        choices = std::max(choices, static_cast<int>(s.darkness.size()));
    }
    // Questions the layout does not print stay empty: no answer, flagged.
    decideAnswers(reading, darkness, peaks, choices, false, tuning);
    for (const auto& s : samples) {
        const int q = s.field->question;
        if (!s.doubtful || q < 1 || q > questionCount) {
            continue;
        }
        QuestionDecision& d = reading.decisions[static_cast<std::size_t>(q - 1)];
        if (d.suspect == SuspectKind::none) {
            d.suspect = SuspectKind::ambiguous;
            if (d.choice) {
                d.choices = {*d.choice};
            }
            reading.suspects.push_back({q - 1, d.suspect, d.choices, d.levels});
        }
    }
    std::sort(reading.suspects.begin(), reading.suspects.end(),
              [](const Suspect& a, const Suspect& b) { return a.questionIndex < b.questionIndex; });
}

// One identity value from its columns: each column's marked bubble's value; "?" where a column is
// doubtful or holds two marks (and the column is named as suspect); a column left blank adds the
// layout's blank (blank columns before and after the value are trimmed).
identity::IdentityField identityField(const LayoutIdentity& id,
                                      const std::vector<const FieldSample*>& columns,
                                      const std::vector<QuestionDecision>& decisions) {
    identity::IdentityField field;
    field.kind = id.kind;
    field.label = id.label.empty() ? identity::kindLabel(id.kind) : id.label;
    field.columns = static_cast<int>(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        field.rows = std::max(field.rows, static_cast<int>(columns[c]->centres.size()));
        const QuestionDecision& d = decisions[c];
        if (d.choice) {
            ++field.markedCount;
        }
        if (d.suspect != SuspectKind::none) {
            field.suspectColumns.push_back(static_cast<int>(c));
        }
        if (d.choice && d.suspect != SuspectKind::doubleMark) {
            field.value += columns[c]->field->bubbles[static_cast<std::size_t>(*d.choice)].value;
        } else if (d.suspect != SuspectKind::none) {
            field.value += "?";
        } else {
            field.value += id.blank;
        }
    }
    const auto first = field.value.find_first_not_of(' ');
    field.value = first == std::string::npos
                      ? std::string()
                      : field.value.substr(first, field.value.find_last_not_of(' ') - first + 1);
    return field;
}

void readIdentity(const std::vector<FieldSample>& samples, const SheetLayout& layout,
                  const MarkTuning& tuning, identity::IdentityReading& out) {
    std::map<std::string, const FieldSample*> byLabel;
    for (const auto& s : samples) {
        byLabel.emplace(s.field->label, &s);
    }
    // The columns of every identity value, each decided among the columns printing the same symbols:
    // a choice's baseline is what its printed symbol reads as, so a digit column is not measured
    // against the letters of a check column beside it.
    std::vector<std::vector<const FieldSample*>> columnsOf;
    std::map<std::vector<std::string>, std::vector<const FieldSample*>> alike;
    for (const auto& id : layout.identities) {
        std::vector<const FieldSample*> columns;
        for (const auto& label : id.fieldLabels) {
            if (const auto at = byLabel.find(label); at != byLabel.end() && !at->second->centres.empty()) {
                columns.push_back(at->second);
                std::vector<std::string> values;
                for (const auto& bubble : at->second->field->bubbles) {
                    values.push_back(bubble.value);
                }
                auto& group = alike[values];
                if (std::find(group.begin(), group.end(), at->second) == group.end()) {
                    group.push_back(at->second);
                }
            }
        }
        columnsOf.push_back(std::move(columns));
    }
    std::map<const FieldSample*, QuestionDecision> decisions;
    for (const auto& [values, group] : alike) {
        std::vector<std::vector<double>> darkness, peaks;
        for (const FieldSample* column : group) {
            darkness.push_back(column->darkness);
            peaks.push_back(column->peaks);
        }
        AnswerReading decided;
        decideAnswers(decided, darkness, peaks, static_cast<int>(values.size()), false, tuning);
        for (std::size_t c = 0; c < group.size(); ++c) {
            decisions[group[c]] = decided.decisions[c];
        }
    }
    for (std::size_t i = 0; i < layout.identities.size(); ++i) {
        if (columnsOf[i].empty()) {
            continue;
        }
        std::vector<QuestionDecision> columnDecisions;
        for (const FieldSample* column : columnsOf[i]) {
            columnDecisions.push_back(decisions[column]);
            if (column->doubtful && columnDecisions.back().suspect == SuspectKind::none) {
                columnDecisions.back().suspect = SuspectKind::ambiguous;
            }
        }
        identity::IdentityField field = identityField(layout.identities[i], columnsOf[i], columnDecisions);
        std::optional<std::string>* key = nullptr;
        switch (field.kind) {
        case identity::IdentityKind::studentNumber:
            key = &out.studentNumber;
            break;
        case identity::IdentityKind::studentName:
            key = &out.studentName;
            break;
        case identity::IdentityKind::booklet:
            key = &out.booklet;
            break;
        case identity::IdentityKind::tcKimlikNo:
            key = &out.tcKimlikNo;
            break;
        }
        if (!field.value.empty()) {
            // Two name grids (first name, surname) join with a space; any other key keeps the first.
            if (!*key) {
                *key = field.value;
            } else if (field.kind == identity::IdentityKind::studentName) {
                **key += " " + field.value;
            }
        }
        out.fields.push_back(std::move(field));
    }
}

} // namespace

LayoutRead readPlacedLayout(const PlacedLayout& placed, const SheetLayout& layout, int questionCount,
                            const EngineOptions& options) {
    LayoutRead read;
    read.flat = placed.flat;
    const std::vector<FieldSample> samples = sampleFields(placed, layout, options);
    readAnswers(samples, questionCount > 0 ? questionCount : layout.questionCount(), options.marks,
                read.answers);
    readIdentity(samples, layout, options.marks, read.identity);
    // Identity columns outlined on the overlay beside the answers.
    for (const auto& s : samples) {
        if (s.field->question == 0 && !s.centres.empty()) {
            read.answers.grids.push_back(gridOf(s, false));
        }
    }
    return read;
}

} // namespace bubblescope
