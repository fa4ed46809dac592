/*
 * Checks the rules the shell applies around its pages: how the theme button changes the mode,
 * which brightness is in effect, what the sections are called, and that their icons can be drawn.
 * The mode rules are tested first as pure functions of mode and system brightness, then through
 * ThemeModeRules acting on a real VelumoStore. Only the icon test paints, so only that one creates
 * the GUI application.
 */
#include "components/velumo_icon.h"
#include "gui_app.h"
#include "shell_info.h"
#include "theme_mode_rules.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Mode = VelumoStore::ThemeMode;

// For the two fixed modes the system brightness must make no difference. In followSystem it
// decides, because the toggle has to leave the brightness now in effect.
TEST(ThemeModeRules, ToggleGoesToTheOtherBrightness) {
    for (bool systemDark : {false, true}) {
        EXPECT_EQ(velumo::app::toggledThemeMode(Mode::light, systemDark), Mode::dark);
        EXPECT_EQ(velumo::app::toggledThemeMode(Mode::dark, systemDark), Mode::light);
    }
    EXPECT_EQ(velumo::app::toggledThemeMode(Mode::followSystem, false), Mode::dark);
    // The button reads "Açık Tema" on a dark desktop; it must not leave the window dark.
    EXPECT_EQ(velumo::app::toggledThemeMode(Mode::followSystem, true), Mode::light);
}

TEST(ThemeModeRules, TogglingTheStoreTwiceFromTheStartIsLightAgain) {
    VelumoStore store;
    int notifications = 0;
    // Counts the store's signals: two toggles must give exactly two notifications.
    QObject::connect(&store, &VelumoStore::changed, [&] { ++notifications; });
    ThemeModeRules rules;
    rules.toggle(&store);
    EXPECT_EQ(store.themeMode(), Mode::dark);
    rules.toggle(&store);
    EXPECT_EQ(store.themeMode(), Mode::light);
    EXPECT_EQ(notifications, 2);

    // toggleWith takes the system brightness as an argument, so both cases can be checked whatever
    // the desktop running the tests uses.
    store.setThemeMode(Mode::followSystem);
    rules.toggleWith(&store, false);
    EXPECT_EQ(store.themeMode(), Mode::dark);
    store.setThemeMode(Mode::followSystem);
    rules.toggleWith(&store, true);
    EXPECT_EQ(store.themeMode(), Mode::light);
    rules.setMode(&store, 42); // not a mode: ignored
    EXPECT_EQ(store.themeMode(), Mode::light);
    // Nothing is left to compare here; the check is that a null store is tolerated.
    rules.toggle(nullptr);
}

TEST(ThemeModeRules, BrightnessInEffect) {
    EXPECT_FALSE(velumo::app::isDarkMode(Mode::light, true));
    EXPECT_TRUE(velumo::app::isDarkMode(Mode::dark, false));
    EXPECT_TRUE(velumo::app::isDarkMode(Mode::followSystem, true));
    EXPECT_FALSE(velumo::app::isDarkMode(Mode::followSystem, false));
}

TEST(ShellInfo, SectionsAndFigures) {
    const auto& sections = velumo::app::shellSections();
    // An ASSERT, because the lines below index four entries.
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].label, "Özet");
    EXPECT_EQ(sections[1].label, "Sınavlar");
    EXPECT_EQ(sections[2].label, "Sonuçlar");
    EXPECT_EQ(sections[3].label, "Ayarlar");
    // Ties the section table to the icon set: a misspelt icon name would otherwise only show as an
    // empty place in the window.
    for (const auto& s : sections) {
        EXPECT_TRUE(VelumoIcon::knows(s.sidebarIcon)) << s.sidebarIcon.toStdString();
        EXPECT_TRUE(VelumoIcon::knows(s.barIcon)) << s.barIcon.toStdString();
    }
    EXPECT_EQ(velumo::app::processorLabel(8), "8 çekirdek");
    EXPECT_EQ(ShellInfo().version(), "v1.0.6");
}

TEST(VelumoIcon, EveryNamedIconDrawsSomethingAndUnknownNamesNothing) {
    guiApp();
    // Paints one icon and counts the pixels that are not fully transparent. The fill is needed
    // because a new QImage has undefined contents, and the painter must end before the pixels are
    // read.
    auto inkOf = [](const QString& name) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        VelumoIcon::paintIcon(painter, name, Qt::black, 48);
        painter.end();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += qAlpha(image.pixel(x, y)) > 0;
            }
        }
        return ink;
    };
    for (const char* name :
         {"grid", "dashboard", "clipboard", "clipboardFilled", "barChart", "gear", "gearFilled", "bolt",
          "focusFrame", "sun", "moon", "minimize", "maximize", "restore", "close", "info"}) {
        EXPECT_TRUE(VelumoIcon::knows(name)) << name;
        // More than 20 of the 2304 pixels must be touched, so a stray dot does not pass for an
        // icon.
        EXPECT_GT(inkOf(name), 20) << name;
    }
    EXPECT_FALSE(VelumoIcon::knows("camera?"));
    EXPECT_EQ(inkOf("camera?"), 0);
}

} // namespace
