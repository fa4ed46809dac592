#include "bubblescope/forms/answers_past_frame.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

identity::Turn undoing(identity::Turn turn) {
    return static_cast<identity::Turn>((4 - static_cast<int>(turn)) % 4);
}

bool insideFrame(cv::Point2f p, cv::Size frame) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(frame.width) - 1 &&
           p.y <= static_cast<float>(frame.height) - 1;
}

// Whether the sheet was cut along corners past the frame. Corners on its edge (a page filling the
// frame lies on its outermost pixel's far side, at the width and height) are not past it.
bool cutPastFrame(const Quad& corners, cv::Size frame, float by = 0.5f) {
    const auto w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    return std::any_of(corners.begin(), corners.end(), [&](cv::Point2f p) {
        return p.x < -by || p.y < -by || p.x > w + by || p.y > h + by;
    });
}

// A page covering this share of the frame is a scan's, about the size of the glass: a side of it on
// the frame's edge loses a sliver of margin at most.
constexpr double kScanShare = 0.85;

// Whether a side of a photographed sheet was cut along the frame's edge (both its corners on the same
// edge): the page runs on past the frame there, and the flat sheet shows it squeezed up to that edge,
// not where its own print places things.
bool sideAlongFrame(const Quad& corners, cv::Size frame) {
    if (quadArea(corners) >= kScanShare * frame.area()) {
        return false;
    }
    constexpr float kOnEdge = 1.0f;
    const auto w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    const auto onEdge = [&](cv::Point2f a, cv::Point2f b) {
        return (a.x <= kOnEdge && b.x <= kOnEdge) || (a.y <= kOnEdge && b.y <= kOnEdge) ||
               (a.x >= w - kOnEdge && b.x >= w - kOnEdge) || (a.y >= h - kOnEdge && b.y >= h - kOnEdge);
    };
    int along = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        along += onEdge(corners[i], corners[(i + 1) % corners.size()]) ? 1 : 0;
    }
    return along > 0;
}

// Without the form's layout, a page whose corner lies just past the frame (a scan's page a pixel or
// two larger than the glass) shows its grids whole; from this share of the long side past it on, a
// grid may lie past the frame too.
constexpr float kUnknownGridsCut = 0.02f;

// Points of the upright flat sheet to pixels of the decoded image: the turn undone, then the flat
// sheet's rectangle (as fractions of its size, whatever size it was cut at) onto its corners.
struct ToFrame {
    explicit ToFrame(const FlatOnFrame& f) : flat(f) {
        const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const cv::Point2f corners[4] = {f.corners[0], f.corners[1], f.corners[2], f.corners[3]};
        h = cv::Matx33d(cv::getPerspectiveTransform(unit, corners));
        const bool sideways = f.turn == identity::Turn::quarter || f.turn == identity::Turn::threeQuarters;
        cut = sideways ? cv::Size(f.uprightFlat.height, f.uprightFlat.width) : f.uprightFlat;
    }

    cv::Point2f operator()(cv::Point2f upright) const {
        const cv::Point2f p = identity::uprightPoint(upright, flat.uprightFlat, undoing(flat.turn));
        const cv::Vec3d v = h * cv::Vec3d(p.x / std::max(1, cut.width), p.y / std::max(1, cut.height), 1.0);
        return std::abs(v[2]) < 1e-12 ? cv::Point2f(-1e9f, -1e9f)
                                      : cv::Point2f(static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2]));
    }

    const FlatOnFrame& flat;
    cv::Matx33d h;
    cv::Size cut;
};

// A bubble can be judged where it and a ring of its own width around it show in the frame: a mark
// cut by the frame's edge, or lying in the blur and vignette right at it, is not a mark to vouch for.
bool bubbleInFrame(const ToFrame& toFrame, cv::Point2f centre, float diameter, cv::Size frame) {
    const float reach = std::max(diameter, 1.0f);
    const cv::Point2f around[] = {{0, 0}, {-reach, 0}, {reach, 0}, {0, -reach}, {0, reach}};
    return std::all_of(std::begin(around), std::end(around),
                       [&](cv::Point2f d) { return insideFrame(toFrame(centre + d), frame); });
}

} // namespace

std::vector<int> questionsPastFrame(const AnswerReading& reading, const FlatOnFrame& flat) {
    std::vector<int> past;
    if (!cutPastFrame(flat.corners, flat.frame) || flat.uprightFlat.empty()) {
        return past;
    }
    const ToFrame toFrame(flat);
    const auto& slots = reading.layout.questions;
    for (std::size_t q = 0; q < slots.size(); ++q) {
        const QuestionSlot slot = slots[q];
        if (slot.grid < 0 || static_cast<std::size_t>(slot.grid) >= reading.grids.size()) {
            continue; // not found on the sheet: without an answer and flagged already
        }
        const BubbleGrid& grid = reading.grids[static_cast<std::size_t>(slot.grid)];
        if (slot.row < 0 || slot.row >= grid.rows) {
            continue;
        }
        for (int c = 0; c < grid.cols; ++c) {
            if (!bubbleInFrame(toFrame, grid.at(slot.row, c), grid.diameter, flat.frame)) {
                past.push_back(static_cast<int>(q));
                break;
            }
        }
    }
    return past;
}

int flagIdentityPastFrame(identity::IdentityReading& reading, const identity::PrintedForm* form,
                          const FlatOnFrame& flat) {
    const float longSide = static_cast<float>(std::max(flat.frame.width, flat.frame.height));
    // A side along the frame's edge: where the print lies on the squeezed flat sheet is not known.
    const bool squeezed = sideAlongFrame(flat.corners, flat.frame);
    if (flat.uprightFlat.empty() || (!squeezed && !cutPastFrame(flat.corners, flat.frame)) ||
        (!form && !squeezed && !cutPastFrame(flat.corners, flat.frame, kUnknownGridsCut * longSide))) {
        return 0;
    }
    const ToFrame toFrame(flat);
    const auto w = static_cast<float>(flat.uprightFlat.width), h = static_cast<float>(flat.uprightFlat.height);
    const auto cut = [&](identity::IdentityKind kind) {
        if (!form || squeezed) {
            return true;
        }
        return std::any_of(form->grids.begin(), form->grids.end(), [&](const identity::PrintedGrid& grid) {
            // The page's placement is good to a few per cent near the frame's edge: two bubbles' width.
            const float reach = 2 * grid.diameter * w;
            return grid.kind == kind && std::any_of(grid.centres.begin(), grid.centres.end(), [&](cv::Point2f c) {
                       return !bubbleInFrame(toFrame, {c.x * w, c.y * h}, reach, flat.frame);
                   });
        });
    };
    int flagged = 0;
    for (auto& field : reading.fields) {
        if (static_cast<int>(field.suspectColumns.size()) == field.columns || !cut(field.kind)) {
            continue;
        }
        field.suspectColumns.clear();
        for (int c = 0; c < field.columns; ++c) {
            field.suspectColumns.push_back(c);
        }
        ++flagged;
    }
    return flagged;
}

int flagAnswersPastFrame(AnswerReading& reading, const FlatOnFrame& flat) {
    const std::vector<int> past = questionsPastFrame(reading, flat);
    if (past.empty()) {
        return 0;
    }
    for (const int q : past) {
        const auto i = static_cast<std::size_t>(q);
        if (i < reading.detectedChoices.size()) {
            reading.detectedChoices[i].reset();
        }
        if (i < reading.decisions.size()) {
            QuestionDecision& decision = reading.decisions[i];
            decision.choice.reset();
            decision.suspect = SuspectKind::ambiguous;
            decision.choices.clear();
        }
        const auto it = std::find_if(reading.suspects.begin(), reading.suspects.end(),
                                     [&](const Suspect& s) { return s.questionIndex == q; });
        // No levels: what the flat sheet shows there is the frame's edge smeared outwards, not the bubbles.
        if (i < reading.decisions.size()) {
            reading.decisions[i].levels.clear();
        }
        if (it != reading.suspects.end()) {
            *it = {q, SuspectKind::ambiguous, {}, {}};
        } else {
            reading.suspects.push_back({q, SuspectKind::ambiguous, {}, {}});
        }
    }
    std::sort(reading.suspects.begin(), reading.suspects.end(),
              [](const Suspect& a, const Suspect& b) { return a.questionIndex < b.questionIndex; });
    // The sections hold the same answers, section after section.
    std::size_t next = 0;
    for (auto& section : reading.sections) {
        for (auto& choice : section.choices) {
            if (next < reading.detectedChoices.size()) {
                choice = reading.detectedChoices[next];
            }
            ++next;
        }
    }
    return static_cast<int>(past.size());
}

} // namespace bubblescope
