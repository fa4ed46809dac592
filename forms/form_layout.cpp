/*
 * Turns a form definition into the positions of its printed elements, and moves a definition into
 * and out of the QR text. computeFormLayout checks a copy of the definition, fills in a default
 * section, counts the answer blocks each section needs, then places marks, identity grids and
 * blocks from fixed millimetre constants. A definition read from QR text has passed only a syntax
 * check and meets the range checks when its layout is computed. Nothing is kept between calls
 * except constant tables, so equal definitions give equal layouts.
 */
#include "forms/form_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace forms {
namespace {

// Rows sit on the 1/6-inch grid that timing-track readers expect, so the track marks line up
// with the answer rows.
constexpr double kRowPitch = 25.4 / 6.0;
constexpr double kContentLeft = 13.0;
constexpr double kContentRight = 197.0;

constexpr double kAnswerRadius = 1.7;
constexpr double kChoicePitch = 4.4;
constexpr double kNumberColumn = 6.0;
constexpr double kBlockGap = 3.0;
// Thirty rows just fit the page: the last row is centred at 159 + 29 * 4.233 = 281.8 mm and its
// block frame ends near 284.4 mm, right above the bottom corner squares, which start at 285 mm.
constexpr int kMaxRowsPerBlock = 30;
constexpr double kAnswerTitleBaseline = 154.0;
constexpr double kFirstAnswerRow = 159.0;

constexpr double kIdentityRadius = 1.55;
constexpr double kIdentityRowPitch = 3.9;
constexpr double kIdentityColumnPitch = 4.5;
constexpr int kNameColumns = 20;

constexpr double kCornerMark = 7.0;
constexpr double kCornerInset = 5.0;

const std::vector<std::string> kChoiceLetters = {"A", "B", "C", "D", "E"};

double blockWidth(int choices) {
    return kNumberColumn + choices * kChoicePitch;
}

int maxBlocks(int choices) {
    const double width = kContentRight - kContentLeft;
    // n blocks have n - 1 gaps, so adding one gap to the width lets a plain division count them:
    // with five choices a block is 28 mm wide and 187 / 31 gives 6.
    return static_cast<int>(std::floor((width + kBlockGap) / (blockWidth(choices) + kBlockGap)));
}

std::vector<std::string> digits() {
    std::vector<std::string> out;
    for (int d = 0; d < 10; ++d)
        out.push_back(std::to_string(d));
    return out;
}

// A column grid: `columns` columns of `symbols`, label baseline at labelY, write-in boxes below it
// and the first bubble row below those.
IdentityGrid columnGrid(GridKind kind, std::string label, std::vector<std::string> symbols, int columns,
                        double left, double labelY) {
    IdentityGrid grid;
    grid.kind = kind;
    grid.label = std::move(label);
    grid.symbols = std::move(symbols);
    grid.columns = columns;
    grid.rows = static_cast<int>(grid.symbols.size());
    grid.labelAt = {left, labelY};
    const double boxTop = labelY + 1.5;
    const double firstRow = labelY + 9.5;
    for (int c = 0; c < columns; ++c) {
        const double cx = left + kIdentityColumnPitch / 2 + c * kIdentityColumnPitch;
        grid.writeInBoxes.push_back(
            {cx - kIdentityColumnPitch / 2 + 0.3, boxTop, kIdentityColumnPitch - 0.6, 4.0});
        std::vector<Bubble> column;
        for (int r = 0; r < grid.rows; ++r)
            column.push_back({cx, firstRow + r * kIdentityRowPitch, kIdentityRadius, grid.symbols[r]});
        grid.bubbles.push_back(std::move(column));
    }
    // The last bubble row plus its radius and 1 mm. For the 29 letters with the label at 28 mm
    // this is 37.5 + 28 * 3.9 + 2.55 = 149.25 mm, so the name grid ends above the section titles
    // at 154 mm.
    const double bottom = firstRow + (grid.rows - 1) * kIdentityRowPitch + kIdentityRadius + 1.0;
    grid.frame = {left, boxTop - 0.5, columns * kIdentityColumnPitch, bottom - (boxTop - 0.5)};
    return grid;
}

IdentityGrid bookletGrid(double left, double labelY) {
    IdentityGrid grid;
    grid.kind = GridKind::booklet;
    grid.label = "KİTAPÇIK";
    grid.symbols = kChoiceLetters;
    grid.columns = 1;
    grid.rows = 1;
    grid.labelAt = {left, labelY};
    const double y = labelY + 9.5;
    std::vector<Bubble> row;
    for (int i = 0; i < 5; ++i)
        row.push_back({left + 2.5 + i * 5.5, y, kIdentityRadius + 0.15, kChoiceLetters[i]});
    grid.bubbles.push_back(std::move(row));
    grid.frame = {left, y - 3.5, 5 * 5.5, 7.0};
    return grid;
}

// The id goes unescaped into the QR text, where ';' ends a field; this character set keeps the
// separators out, so a valid id reads back unchanged.
bool validTemplateId(const std::string& id) {
    if (id.empty() || id.size() > 40)
        return false;
    return std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '-' || ch == '_' || ch == '.';
    });
}

} // namespace

const char* familyName(FormFamily family) {
    switch (family) {
    case FormFamily::sekonicTiming:
        return "sekonicTiming";
    case FormFamily::kttFiducial:
        return "kttFiducial";
    case FormFamily::kttTiming:
        return "kttTiming";
    }
    return "kttFiducial";
}

std::optional<FormFamily> familyFromName(const std::string& name) {
    // Comparing against familyName keeps each spelling in one place; a new family must be added to
    // this list or its QR text is refused.
    for (auto f : {FormFamily::sekonicTiming, FormFamily::kttFiducial, FormFamily::kttTiming})
        if (name == familyName(f))
            return f;
    return std::nullopt;
}

const char* gridKindName(GridKind kind) {
    switch (kind) {
    case GridKind::studentName:
        return "studentName";
    case GridKind::studentNumber:
        return "studentNumber";
    case GridKind::tcKimlikNo:
        return "tcKimlikNo";
    case GridKind::booklet:
        return "booklet";
    }
    return "studentNumber";
}

const std::vector<std::string>& turkishAlphabet() {
    static const std::vector<std::string> letters = {"A", "B", "C", "Ç", "D", "E", "F", "G", "Ğ", "H",
                                                     "I", "İ", "J", "K", "L", "M", "N", "O", "Ö", "P",
                                                     "R", "S", "Ş", "T", "U", "Ü", "V", "Y", "Z"};
    return letters;
}

std::string qrTextFor(const FormDefinition& definition, int layoutVersion) {
    std::ostringstream out;
    out << "VELUMO;v=" << layoutVersion << ";t=" << definition.templateId
        << ";f=" << familyName(definition.family) << ";q=" << definition.questionCount
        << ";c=" << definition.choiceCount << ";s=";
    if (definition.sections.empty()) {
        out << definition.questionCount;
    } else {
        for (size_t i = 0; i < definition.sections.size(); ++i)
            out << (i ? "," : "") << definition.sections[i].questionCount;
    }
    return out.str();
}

// Keys may come in any order, and unknown ones, v among them, are skipped. f, q and c are
// required; t and s may be missing and ranges are not checked, so computeFormLayout has to judge
// the result before it is used.
std::optional<FormDefinition> definitionFromQrText(const std::string& text) {
    if (text.rfind("VELUMO;", 0) != 0)
        return std::nullopt;
    FormDefinition definition;
    bool haveFamily = false, haveQ = false, haveC = false;
    std::stringstream in(text.substr(7));
    std::string part;
    try {
        while (std::getline(in, part, ';')) {
            const auto eq = part.find('=');
            if (eq == std::string::npos)
                return std::nullopt;
            const std::string key = part.substr(0, eq), value = part.substr(eq + 1);
            if (key == "t") {
                definition.templateId = value;
            } else if (key == "f") {
                auto f = familyFromName(value);
                if (!f)
                    return std::nullopt;
                definition.family = *f;
                haveFamily = true;
            } else if (key == "q") {
                definition.questionCount = std::stoi(value);
                haveQ = true;
            } else if (key == "c") {
                definition.choiceCount = std::stoi(value);
                haveC = true;
            } else if (key == "s") {
                std::stringstream counts(value);
                std::string n;
                while (std::getline(counts, n, ','))
                    definition.sections.push_back({"", std::stoi(n)});
            }
        }
    } catch (const std::exception&) {
        // stoi throws on text without a number and on a number too large for int; either one
        // refuses the whole text.
        return std::nullopt;
    }
    if (!haveFamily || !haveQ || !haveC)
        return std::nullopt;
    return definition;
}

int maxQuestions(int choiceCount) {
    // Zero for a choice count outside 2 to 5, so no question count can pass; with five choices the
    // limit is 6 * 30 = 180.
    return choiceCount < 2 || choiceCount > 5 ? 0 : maxBlocks(choiceCount) * kMaxRowsPerBlock;
}

// The order of the checks matters: maxQuestions gives a useful limit only once the choice count is
// in range, and the block arithmetic needs section counts of at least 1. On failure layout is
// empty and error holds the message; on success error is empty.
LayoutResult computeFormLayout(const FormDefinition& definitionIn) {
    FormDefinition definition = definitionIn;
    if (!validTemplateId(definition.templateId))
        return {std::nullopt, "Şablon kimliği 1-40 karakter olmalı ve yalnızca harf, rakam, '-', '_' ve '.' "
                              "içerebilir."};
    if (definition.choiceCount < 2 || definition.choiceCount > 5)
        return {std::nullopt, "Seçenek sayısı 2 ile 5 arasında olmalı."};
    if (definition.questionCount < 1)
        return {std::nullopt, "Soru sayısı en az 1 olmalı."};
    if (definition.questionCount > maxQuestions(definition.choiceCount))
        return {std::nullopt, "Bu form " + std::to_string(definition.choiceCount) + " seçenekle en fazla " +
                                  std::to_string(maxQuestions(definition.choiceCount)) + " soru alır."};
    // Filled in on the copy before the layout takes it, so layout.definition, the QR text and the
    // loops below see at least one section.
    if (definition.sections.empty())
        definition.sections.push_back({"CEVAPLAR", definition.questionCount});
    int total = 0;
    for (const auto& s : definition.sections) {
        if (s.questionCount < 1)
            return {std::nullopt, "Her bölümde en az bir soru olmalı."};
        total += s.questionCount;
    }
    if (total != definition.questionCount)
        return {std::nullopt, "Bölümlerin soru sayıları toplamı (" + std::to_string(total) +
                                  ") soru sayısına (" + std::to_string(definition.questionCount) +
                                  ") eşit olmalı."};

    // Each section starts its own block; a long section is split into balanced blocks.
    std::vector<int> blocksPerSection;
    int blockCount = 0;
    for (const auto& s : definition.sections) {
        // Rounds up: 30 questions take one block, 31 take two. Each count is at least 1 here, so
        // no section gets zero blocks and the later division by this number is defined.
        const int n = (s.questionCount + kMaxRowsPerBlock - 1) / kMaxRowsPerBlock;
        blocksPerSection.push_back(n);
        blockCount += n;
    }
    // The question limit alone does not ensure a fit, because sections cannot share a block: with
    // five choices, seven sections of 10 make only 70 questions but need 7 blocks where 6 fit.
    if (blockCount > maxBlocks(definition.choiceCount))
        return {std::nullopt, "Bölümler forma sığmıyor: " + std::to_string(definition.choiceCount) +
                                  " seçenekle en fazla " + std::to_string(maxBlocks(definition.choiceCount)) +
                                  " soru sütunu basılabilir."};

    FormLayout layout;
    layout.definition = definition;
    layout.qrText = qrTextFor(definition);

    if (definition.family == FormFamily::kttFiducial) {
        const double far = layout.pageWidthMm - kCornerInset - kCornerMark;
        const double low = layout.pageHeightMm - kCornerInset - kCornerMark;
        layout.cornerMarks = {{kCornerInset, kCornerInset, kCornerMark, kCornerMark},
                              {far, kCornerInset, kCornerMark, kCornerMark},
                              {far, low, kCornerMark, kCornerMark},
                              {kCornerInset, low, kCornerMark, kCornerMark}};
        // Only the top-left square has this neighbour, so a reader can tell a sheet turned 180°.
        layout.orientationMark = RectMm{kCornerInset + kCornerMark + 2.0, kCornerInset, 6.0, 2.5};
    } else {
        // One mark per 1/6-inch row, phase-locked to the answer rows, over the whole printed height.
        const double x = definition.family == FormFamily::kttTiming ? 4.5 : layout.pageWidthMm - 9.5;
        // k = 0 is the first answer row; k = -30 starts the track 127 mm higher, at 32 mm, and k =
        // 29 meets the last possible row at 281.8 mm. The track has 60 marks however many
        // questions are printed.
        for (int k = -30; k < kMaxRowsPerBlock; ++k) {
            const double y = kFirstAnswerRow + k * kRowPitch;
            layout.timingMarks.push_back({x, y - 0.8, 5.0, 1.6});
        }
    }

    // 24 mm keeps a module above 0.7 mm, so a small phone photo still resolves it; the 6 mm gap
    // to the corner square is the four-module quiet zone a QR decoder needs.
    layout.qr = {168.0, 5.0, 24.0, 24.0};
    layout.titleAt = {24.0, 11.0};
    layout.instructionsAt = {24.0, 16.0};
    layout.instructionLineMm = 3.6;
    layout.instructions = {"Yalnızca kurşun kalem kullanınız; yuvarlağı taşırmadan tam doldurunuz.",
                           "Değiştirmek istediğiniz işareti iz bırakmadan siliniz.",
                           "Şablon: " + definition.templateId + " · Form v" +
                               std::to_string(layout.layoutVersion)};

    layout.grids.push_back(
        columnGrid(GridKind::studentName, "ADI SOYADI", turkishAlphabet(), kNameColumns, kContentLeft, 28.0));
    // These positions depend on each other: the student number grid ends at 75.15 mm, above the
    // T.C. label at 82 mm, and the eleven T.C. columns end at 161.5 mm, left of the booklet grid
    // at 166 mm.
    layout.grids.push_back(columnGrid(GridKind::studentNumber, "ÖĞRENCİ NO", digits(), 10, 112.0, 28.0));
    layout.grids.push_back(columnGrid(GridKind::tcKimlikNo, "T.C. KİMLİK NO", digits(), 11, 112.0, 82.0));
    layout.grids.push_back(bookletGrid(166.0, 36.0));

    const double bw = blockWidth(definition.choiceCount);
    const double groupWidth = blockCount * bw + (blockCount - 1) * kBlockGap;
    // Half the unused width goes on each side: two five-choice blocks take 59 mm, so the first
    // starts at 13 + (184 - 59) / 2 = 75.5 mm.
    double x = kContentLeft + (kContentRight - kContentLeft - groupWidth) / 2;
    int question = 0;
    for (size_t s = 0; s < definition.sections.size(); ++s) {
        const int n = definition.sections[s].questionCount;
        // Spreads the questions over the section's blocks, rounding up: 70 questions in three
        // blocks become 24, 24 and 22 rather than 30, 30 and 10.
        const int perBlock = (n + blocksPerSection[s] - 1) / blocksPerSection[s];
        // Must be recorded before the block loop moves x and question on, as it needs the
        // section's left edge and first question.
        layout.sections.push_back({definition.sections[s].name, question, n, {x, kAnswerTitleBaseline}});
        for (int b = 0, done = 0; b < blocksPerSection[s]; ++b) {
            const int rows = std::min(perBlock, n - done);
            AnswerBlock block;
            block.sectionIndex = static_cast<int>(s);
            block.firstQuestion = question;
            block.rows = rows;
            block.frame = {x, kFirstAnswerRow - kRowPitch / 2 - 0.5, bw, rows * kRowPitch + 1.0};
            layout.blocks.push_back(block);
            // question runs on across blocks and sections, while r restarts in each block.
            for (int r = 0; r < rows; ++r, ++question) {
                Question q;
                q.index = question;
                q.sectionIndex = static_cast<int>(s);
                const double y = kFirstAnswerRow + r * kRowPitch;
                q.numberAt = {x + kNumberColumn / 2, y};
                for (int c = 0; c < definition.choiceCount; ++c)
                    q.bubbles.push_back({x + kNumberColumn + kChoicePitch / 2 + c * kChoicePitch, y,
                                         kAnswerRadius, kChoiceLetters[c]});
                layout.questions.push_back(std::move(q));
            }
            done += rows;
            x += bw + kBlockGap;
        }
    }
    return {std::move(layout), {}};
}

} // namespace forms
