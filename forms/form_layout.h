#pragma once
// The geometry of our printable answer forms, in millimetres on an A4 portrait page.
// One pure function computes it; the PDF/PNG renderer, the sheet synthesiser and (through the QR
// text) the engine all derive the same bubble positions from it. No Qt here.

#include <optional>
#include <string>
#include <vector>

namespace forms {

// Bumped whenever a change moves any printed element; the QR code carries it.
inline constexpr int kLayoutVersion = 1;

enum class FormFamily { sekonicTiming, kttFiducial, kttTiming };

const char* familyName(FormFamily family);
std::optional<FormFamily> familyFromName(const std::string& name);

struct SectionDefinition {
    std::string name;
    int questionCount = 0;
};

struct FormDefinition {
    std::string templateId;
    std::string title;
    FormFamily family = FormFamily::kttFiducial;
    int questionCount = 0;
    int choiceCount = 5;
    // Empty: one section titled "CEVAPLAR" holding every question.
    std::vector<SectionDefinition> sections;
};

struct PointMm {
    double x = 0;
    double y = 0;
};

struct RectMm {
    double x = 0; // left
    double y = 0; // top
    double w = 0;
    double h = 0;
};

struct Bubble {
    double x = 0; // centre
    double y = 0;
    double r = 0;
    std::string label; // the symbol printed inside ("A", "7", "Ş")
};

struct Question {
    int index = 0; // 0-based, reading order
    int sectionIndex = 0;
    PointMm numberAt;            // centre of the printed question number
    std::vector<Bubble> bubbles; // one per choice, left to right
};

// One printed column of questions (an answer block); a section spans one or more blocks.
struct AnswerBlock {
    int sectionIndex = 0;
    int firstQuestion = 0;
    int rows = 0;
    RectMm frame;
};

struct Section {
    std::string name;
    int firstQuestion = 0;
    int questionCount = 0;
    PointMm titleAt; // left end of the title's baseline
};

enum class GridKind { studentName, studentNumber, tcKimlikNo, booklet };
const char* gridKindName(GridKind kind);

// An identity grid. Columns are read top to bottom (one symbol per column); the booklet grid is
// one row of symbols read left to right and has a single "column" holding all of them.
struct IdentityGrid {
    GridKind kind = GridKind::studentNumber;
    std::string label;                // printed above the grid
    std::vector<std::string> symbols; // per row (digits, letters) or per bubble for the booklet
    int columns = 0;
    int rows = 0;
    RectMm frame;
    PointMm labelAt;
    std::vector<RectMm> writeInBoxes;         // one per column, for the handwritten value
    std::vector<std::vector<Bubble>> bubbles; // [column][row]
};

struct FormLayout {
    FormDefinition definition;
    int layoutVersion = kLayoutVersion;
    double pageWidthMm = 210.0;
    double pageHeightMm = 297.0;
    std::vector<RectMm> cornerMarks;       // kttFiducial: four solid squares TL, TR, BR, BL
    std::optional<RectMm> orientationMark; // a short bar beside the top-left corner square
    std::vector<RectMm> timingMarks;       // timing families: one track along one edge
    RectMm qr;
    std::string qrText;
    PointMm titleAt;
    std::vector<std::string> instructions;
    PointMm instructionsAt;
    double instructionLineMm = 4.0;
    std::vector<Section> sections;
    std::vector<AnswerBlock> blocks;
    std::vector<Question> questions;
    std::vector<IdentityGrid> grids; // name, student number, T.C. number, booklet
};

struct LayoutResult {
    std::optional<FormLayout> layout;
    std::string error; // Turkish, for the user, when layout is empty
};

// The letters of the name grid, in the order printed (29 of them).
const std::vector<std::string>& turkishAlphabet();

// The text of the form's QR code: "VELUMO;v=<version>;t=<id>;f=<family>;q=<Q>;c=<C>;s=<n1,n2,...>".
// Everything needed to recompute the layout is in it except the printed titles.
std::string qrTextFor(const FormDefinition& definition, int layoutVersion = kLayoutVersion);
// Parses a QR text back into a definition (titles empty); none when it is not one of ours.
std::optional<FormDefinition> definitionFromQrText(const std::string& text);

// Most questions a form of this family and choice count can print.
int maxQuestions(int choiceCount);

LayoutResult computeFormLayout(const FormDefinition& definition);

} // namespace forms
