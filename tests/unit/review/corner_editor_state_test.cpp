/*
 * Drives CornerEditorState the way an editor would: stored corners and an image size go in, then
 * keys, taps and pans, and labels, corners and signals are read back. Corners are fractions of the
 * image, ordered top-left, top-right, bottom-right, bottom-left. The image size turns them into
 * pixels for labels and key steps, while pointer positions are mapped through the canvas rectangle
 * passed with the gesture. The last test writes small JPEG files to check the size read from their
 * headers.
 */
#include "app/features/corners/corner_editor_state.h"
#include "tests/support/jpeg_exif.h"

#include <QBuffer>
#include "review_fixtures.h"
#include <QImage>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Numbers are x, y pairs in corner order, so a complete set has eight.
QVariantList flat(std::initializer_list<double> numbers) {
    QVariantList list;
    for (double d : numbers) list.append(d);
    return list;
}
} // namespace

TEST(CornerEditorState, OpensOnDefaultCornersAndLabelsThemInImagePixels) {
    CornerEditorState state;
    state.setInitialCorners(QVariant());
    state.setImageSize(QSizeF(1000, 1414));
    // The defaults lie 5 % inside the image: 0.05 × 1000 = 50 and 0.05 × 1414 = 70.7, shown
    // rounded as 71.
    EXPECT_EQ(state.chipLabel(0, false), QStringLiteral("Sol Üst  50, 71"));
    EXPECT_EQ(state.chipLabel(2, false), QStringLiteral("Sağ Alt  950, 1343"));
    // The second argument selects the form with one space between name and numbers instead of two.
    EXPECT_EQ(state.chipLabel(1, true), QStringLiteral("Sağ Üst 950, 71"));
    // A malformed stored list starts from the defaults too, and undo returns to them.
    state.setInitialCorners(flat({0.1, 0.2, 0.3}));
    state.fullPage();
    state.undo();
    EXPECT_EQ(state.chipLabel(0, false), QStringLiteral("Sol Üst  50, 71"));
}

TEST(CornerEditorState, KeysNudgeInImagePixelsCycleCornersAndApply) {
    CornerEditorState state;
    state.setInitialCorners(flat({0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}));
    EXPECT_FALSE(state.handleKey(Qt::Key_Right, 0)) << "keys do nothing before the size is known";
    state.setImageSize(QSizeF(1000, 500));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(state.handleKey(Qt::Key_Right, Qt::ShiftModifier));
    }
    // A step with Shift is 10 pixels, so four of them move the corner by 40 / 1000 = 0.04.
    EXPECT_NEAR(state.corners()[0].x(), 0.14, 1e-12);
    EXPECT_TRUE(state.handleKey(Qt::Key_Up, 0));
    // Without Shift the step is 2 pixels, and a vertical step is divided by the height, 500, not
    // the width.
    EXPECT_NEAR(state.corners()[0].y(), 0.1 - 2.0 / 500, 1e-12);
    // A hundred steps ask for 1000 pixels where fewer than 50 are left. The corner stops at the
    // edge, exactly 0, so no tolerance is needed.
    for (int i = 0; i < 100; ++i) state.handleKey(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(state.corners()[0].y(), 0.0);

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(state.handleKey(Qt::Key_Tab, i % 2 ? Qt::ShiftModifier : 0));
    EXPECT_EQ(state.selectedCorner(), 0);
    EXPECT_FALSE(state.handleKey(Qt::Key_A, 0));

    // The spies start counting here, after the moves above.
    QSignalSpy applied(&state, &CornerEditorState::applied);
    QSignalSpy refused(&state, &CornerEditorState::refused);
    EXPECT_TRUE(state.handleKey(Qt::Key_Return, 0));
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.first().first().toList().size(), 8);
    // Top-left dragged past top-right: crossed, refused.
    state.panStart(QPointF(140, 0), QRectF(0, 0, 1000, 500));
    state.panUpdate(QPointF(950, 40), QRectF(0, 0, 1000, 500));
    state.panEnd();
    EXPECT_FALSE(state.convex());
    state.apply();
    EXPECT_EQ(refused.count(), 1);
    // Still 1 from the Return key: a refused apply does not emit applied as well.
    EXPECT_EQ(applied.count(), 1);
}

TEST(CornerEditorState, GesturesSelectNearCornersAndDragPinnedToTheImage) {
    CornerEditorState state;
    state.setInitialCorners(flat({0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}));
    state.setImageSize(QSizeF(100, 100));
    const QRectF rect(0, 0, 400, 400);  // corners at 40 and 360
    const QList<QPointF> before = state.corners();

    state.panStart(QPointF(200, 200), rect);  // far from every corner
    state.panUpdate(QPointF(10, 10), rect);
    // A pan that grabbed nothing at its start ignores later updates, even one that passes close to
    // a corner.
    EXPECT_EQ(state.corners(), before);
    EXPECT_EQ(state.draggedCorner(), -1);

    // The corner is drawn at (360, 360), about 14 units away.
    state.tapDown(QPointF(350, 370), rect);  // near bottom-right: selects only
    EXPECT_EQ(state.selectedCorner(), 2);
    EXPECT_EQ(state.corners(), before);

    // About 11 units from the bottom-left corner at (40, 360). Unlike a tap, a pan both selects
    // the corner and holds it for dragging.
    state.panStart(QPointF(45, 350), rect);
    EXPECT_EQ(state.draggedCorner(), 3);
    EXPECT_EQ(state.selectedCorner(), 3);
    state.panUpdate(QPointF(-80, 999), rect);
    // The pointer is outside the canvas on both axes, and x and y are limited separately.
    EXPECT_EQ(state.corners()[3], QPointF(0, 1));
    state.panEnd();
    EXPECT_EQ(state.draggedCorner(), -1);
}

TEST(CornerEditorState, LoupeSitsBesideTheCornerInsideTheCanvas) {
    struct Case { QPointF p; double width; QPointF expected; };
    // The loupe goes 40 to the right of the point and 190 above it: 300 + 40 = 340 and 300 - 190 =
    // 110. On the other side the offsets swap: 900 - 190 = 710 to the left, 100 + 40 = 140 below.
    const Case cases[] = {
        {QPointF(300, 300), 1000, QPointF(340, 110)},
        {QPointF(900, 300), 1000, QPointF(710, 110)},  // no room on the right
        {QPointF(300, 100), 1000, QPointF(340, 140)},  // no room above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CornerEditorState::loupeOrigin(c.p, c.width), c.expected);
    }
}

TEST(CornerEditorState, ImageSizeIsTheUprightSizeFromTheFileHeader) {
    guiApp();
    QTemporaryDir dir;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    struct Case { int orientation; QSizeF size; };
    // Orientations 6 and 8 are quarter turns, so width and height change places. 3 is a half turn
    // and keeps them. The stored pixels are 40 × 20 in each case; just the tag differs.
    const Case cases[] = {{1, QSizeF(40, 20)}, {6, QSizeF(20, 40)}, {3, QSizeF(40, 20)}, {8, QSizeF(20, 40)}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> turned = test_support::withExifOrientation(
            std::vector<std::uint8_t>(bytes.begin(), bytes.end()), c.orientation);
        const QString path = dir.filePath(QStringLiteral("turned_%1.jpg").arg(c.orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(turned.data()), static_cast<qint64>(turned.size()));
        // Closed here so that the bytes are on disk before readImageSize opens the same path.
        file.close();
        CornerEditorState state;
        EXPECT_TRUE(state.readImageSize(path));
        EXPECT_EQ(state.imageSize(), c.size) << c.orientation;
    }
    CornerEditorState missing;
    QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture here");
    junk.close();
    EXPECT_FALSE(missing.readImageSize(dir.filePath(QStringLiteral("junk.jpg"))));
    EXPECT_FALSE(missing.readImageSize(dir.filePath(QStringLiteral("nothing.jpg"))));
    // Neither the unreadable file nor the absent one leaves a size behind.
    EXPECT_FALSE(missing.hasImageSize());
}
