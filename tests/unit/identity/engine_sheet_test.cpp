// The engine's own grids on a drawn sheet, through the identity module: the grids the engine finds
// have the shapes the classification expects, and the marks read back as the student wrote them.
#include "bubblescope/sheet/sheet_identity.h"
#include "drawn_sheet.h"
#include "identity/identity_alphabets.h"
#include "identity/identity_reading.h"

#include <gtest/gtest.h>

namespace {

using namespace bubblescope::identity;

struct Block {
    drawn::BlockSpec layout;
    std::vector<std::vector<double>> fills; // [row][col]
};

// One clear mark per column at the row of each character ("" columns stay empty).
Block columnsBlock(cv::Point origin, int rows, int cols, const std::vector<int>& rowPerColumn) {
    Block b{{origin, rows, cols, 34, 36},
            std::vector<std::vector<double>>(rows, std::vector<double>(cols, 0.0))};
    for (std::size_t c = 0; c < rowPerColumn.size(); ++c) {
        if (rowPerColumn[c] >= 0) {
            b.fills[static_cast<std::size_t>(rowPerColumn[c])][c] = 1.0;
        }
    }
    return b;
}

std::vector<int> rowsOf(const std::string& text, const std::vector<std::string>& symbols) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            rows.push_back(-1);
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        rows.push_back(
            static_cast<int>(std::find(symbols.begin(), symbols.end(), text.substr(i, n)) - symbols.begin()));
        i += n;
    }
    return rows;
}

// The answer block every drawn sheet here carries: 20 questions, one mark each.
Block answerBlock() {
    Block answers = columnsBlock({320, 1330}, 20, 5, {});
    for (int q = 0; q < 20; ++q) {
        answers.fills[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 5)] = 1.0;
    }
    return answers;
}

drawn::Sheet drawBlocks(const std::vector<Block>& blocks) {
    std::vector<drawn::BlockSpec> specs;
    drawn::Fills fills;
    for (const auto& b : blocks) {
        specs.push_back(b.layout);
        fills.insert(fills.end(), b.fills.begin(), b.fills.end());
    }
    return drawn::drawSheet({1600, 2200}, specs, fills);
}

struct EngineRead {
    bubblescope::AnswerReading answers;
    IdentityReading identity;
};

// The engine's answers of the drawn sheet, and the identity read on its grids.
EngineRead readDrawn(const drawn::Sheet& sheet) {
    const bubblescope::EngineOptions options;
    EngineRead out;
    out.answers = bubblescope::readAnswers(sheet.grey, 20, 5, options);
    const auto grids = bubblescope::identityGrids(sheet.grey, out.answers, options);
    std::vector<cv::Rect2f> answerBoxes;
    for (int b : out.answers.layout.blocks) {
        answerBoxes.push_back(out.answers.grids[static_cast<std::size_t>(b)].bounds());
    }
    out.identity = readIdentity({&grids, sheet.grey.size(), answerBoxes, {}});
    return out;
}

TEST(IdentityOnEngineGrids, ADrawnFormReadsBack) {
    std::vector<Block> blocks = {answerBlock()};
    auto number = rowsOf("2024001234", digitSymbols());
    number[6] = -1; // a skipped column
    blocks.push_back(columnsBlock({900, 160}, 10, 10, number));
    // Set off to the right of the number grid: the lattice lines up grids stacked in one column band.
    blocks.push_back(columnsBlock({1010, 620}, 10, 11, rowsOf("10000000147", digitSymbols())));
    blocks.push_back(columnsBlock({160, 160}, 29, 12, rowsOf("ÇAĞLA IŞIK", turkishLetters())));
    Block booklet = columnsBlock({1330, 160}, 1, 5, {});
    booklet.fills[0][3] = 1.0;
    blocks.push_back(booklet);
    const EngineRead read = readDrawn(drawBlocks(blocks));
    const IdentityReading& r = read.identity;
    const auto& reading = read.answers;

    EXPECT_EQ(r.studentNumber, "202400234");
    EXPECT_EQ(r.tcKimlikNo, "10000000147");
    EXPECT_EQ(r.studentName, "ÇAĞLA IŞIK");
    EXPECT_EQ(r.booklet, "D");
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0].suspectColumns, std::vector<int>{6});
    EXPECT_EQ(r.fields[3].suspectColumns, std::vector<int>{10});
    // The answers are still the engine's: the identity grids did not disturb the layout.
    ASSERT_EQ(reading.detectedChoices.size(), 20u);
    EXPECT_EQ(reading.detectedChoices[7], 2);
}

// The name grid's first column shows only its fill: its empty rings did not print (a faded edge, a
// crumple), so the search finds the grid a column short. The lattice carried on by its own pitch meets
// the fill, and the first letter is read, not dropped.
TEST(IdentityOnEngineGrids, AFillJustPastAFoundGridsEdgeIsRead) {
    const std::vector<int> name = rowsOf("ÇAĞLA IŞIK", turkishLetters());
    drawn::Sheet sheet =
        drawBlocks({answerBlock(),
                    columnsBlock({160 + 34, 160}, 29, 11, std::vector<int>(name.begin() + 1, name.end()))});
    drawn::drawBubble(sheet.grey, {160, 160 + 36 * name[0]}, drawn::kRadius, 1.0); // Ç, alone in its column
    EXPECT_EQ(readDrawn(sheet).identity.studentName, "ÇAĞLA IŞIK");
}

} // namespace
