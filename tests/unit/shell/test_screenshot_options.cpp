/*
 * Checks how the screenshot tool's arguments become options. Valid lists must yield a filled
 * structure with defaults for whatever was not given; invalid lists must yield nothing and put a
 * message into the error string.
 */
#include "screenshot_options.h"

#include <gtest/gtest.h>

namespace {

using velumo::tools::parseScreenshotOptions;

TEST(ScreenshotOptions, DefaultsAndEveryOption) {
    QString error;
    auto plain = parseScreenshotOptions({"out.png"}, &error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->file, "out.png");
    EXPECT_EQ(plain->size, QSize(1360, 840));
    EXPECT_FALSE(plain->dark);
    EXPECT_EQ(plain->section, 0);

    // The file name stands between options here, so its position must not matter.
    auto full = parseScreenshotOptions({"--size", "390x844", "shot.png", "--theme", "dark", "--section", "3"},
                                       &error);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size, QSize(390, 844));
    EXPECT_TRUE(full->dark);
    EXPECT_EQ(full->section, 3);

    auto screen = parseScreenshotOptions({"s.png", "--open", "detail", "--folder", "samples", "--image",
                                          "samples/photo_00001.jpg", "--read", "--index", "4", "--tab", "json"},
                                         &error);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->open, "detail");
    EXPECT_EQ(screen->folder, "samples");
    EXPECT_EQ(screen->image, "samples/photo_00001.jpg");
    EXPECT_TRUE(screen->read);
    EXPECT_EQ(screen->index, 4);
    EXPECT_EQ(screen->tab, "json");
    EXPECT_FALSE(plain->read);
    EXPECT_TRUE(plain->open.isEmpty());
}

TEST(ScreenshotOptions, BadArgumentsAreExplained) {
    // A section must be a number from 0 to 3, so 4 is just out of range. An option at the end
    // without its value, an empty folder and a second file name are refused as well.
    const QList<QStringList> bad = {
        {},
        {"a.png", "b.png"},
        {"a.png", "--size"},
        {"a.png", "--size", "big"},
        {"a.png", "--size", "0x0"},
        {"a.png", "--theme", "blue"},
        {"a.png", "--section", "4"},
        {"a.png", "--section", "x"},
        {"a.png", "--fast"},
        {"a.png", "--open"},
        {"a.png", "--folder", ""},
        {"a.png", "--index", "-1"},
        {"a.png", "--index", "two"},
    };
    for (const QStringList& args : bad) {
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(parseScreenshotOptions(args, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty()) << args.join(' ').toStdString();
    }
}

} // namespace
