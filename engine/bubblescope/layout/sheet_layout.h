#pragma once
// A form whose layout is known exactly: every bubble's place on the printed page, which bubbles make
// one answer (a question) or one identity column, and how the page is found on a photo (the paper's
// edges, or four printed markers). Read from our own layout JSON or from an OMRChecker template.json
// (layout_file.h); the places are in the layout's own page units.

#include "identity/identity_field.h"

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bubblescope {

struct LayoutBubble {
    cv::Point2f centre; // page units
    cv::Size2f size;    // the printed bubble's box, page units
    std::string value;  // what a mark here means: "A", "7", "Ş"
};

// One answer or one identity column: the bubbles of which a single one is meant to be marked.
struct LayoutField {
    std::string label;                 // "q12", "roll3"
    int question = 0;                  // 1-based answer number; 0 for a field that is not an answer
    std::vector<LayoutBubble> bubbles; // in the order their values are listed
};

// Bubbles printed together as one block: laid onto the sheet as a whole before each bubble is
// refined, so that a block finds its place by all of its bubbles at once.
struct LayoutBlock {
    std::string name;
    std::vector<LayoutField> fields;
};

// An identity value made of identity fields read in order (the student number's digit columns).
struct LayoutIdentity {
    identity::IdentityKind kind = identity::IdentityKind::studentNumber;
    std::string label;
    std::vector<std::string> fieldLabels;
    // What a column left blank adds: a space on our forms (as their identity grids read), nothing in
    // an OMRChecker template (as that project joins its columns).
    std::string blank = " ";
};

// Four printed markers near the page's corners (OMRChecker's CropOnMarkers): their centres span the
// page the layout's coordinates refer to.
struct LayoutMarkers {
    std::string imagePath;    // the marker's picture, beside the layout file
    double sheetToMarker = 0; // the searched page's width over the marker's width
};

struct SheetLayout {
    std::string format;       // "velumo-form-layout" or "omrchecker-template"
    cv::Size2f page;          // page units (millimetres, or the template's pixels)
    bool findPaper = true;    // the page is the paper's outline, else the image's frame
    bool ringBubbles = false; // every bubble is printed as a ring (our own forms), units millimetres
    std::optional<LayoutMarkers> markers;
    std::vector<LayoutBlock> blocks;
    std::vector<LayoutIdentity> identities;

    // The highest answer number (0 without answers) and the most bubbles of any answer.
    int questionCount() const;
    int choiceCount() const;
};

// A Turkish sentence naming what is wrong with a parsed layout (no answers and no identity fields, a
// bubble off the page, an answer numbered twice), or empty when it can be read.
std::string layoutProblem(const SheetLayout& layout);

} // namespace bubblescope
