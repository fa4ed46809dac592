/*
 * Checks how a theme scope hands its tokens to the items of a window. A VelumoThemeScope placed in
 * a window sets the tokens, and a VelumoTokensAttached object on any item there reads them and
 * emits changed when they move. Completion divides the scope's life in two: a brightness set
 * before it is the starting theme, and one set after it is animated, unless the duration is zero.
 * Without a scope the attached object reports the dark set.
 */
#include "gui_app.h"
#include "theme/velumo_theme_scope.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// As the QML engine does once the object is built.
void complete(VelumoThemeScope& scope) {
    // Called through the QQmlParserStatus interface, where the function is public. Objects built
    // in C++ do not get this call by themselves, and without it a scope still treats changes as
    // its starting theme.
    static_cast<QQmlParserStatus&>(scope).componentComplete();
}

class ThemeScopeTest : public ::testing::Test {
protected:
    // Windows and items need a QGuiApplication to exist before them. Later calls return the same
    // one.
    void SetUp() override { guiApp(); }
};

TEST_F(ThemeScopeTest, AnItemOfAnUnthemedWindowReadsTheDarkSet) {
    QQuickWindow window;
    QQuickItem item(window.contentItem());
    VelumoTokensAttached attached(&item);
    EXPECT_EQ(attached.velumo(), VelumoTokens::dark());
    EXPECT_TRUE(attached.dark());

    QQuickItem orphan; // not shown anywhere
    VelumoTokensAttached orphanTokens(&orphan);
    EXPECT_EQ(orphanTokens.velumo(), VelumoTokens::dark());
}

TEST_F(ThemeScopeTest, TheScopeThemesEveryItemOfItsWindow) {
    QQuickWindow window;
    VelumoThemeScope scope;
    // Set before completion, so the light set applies at once and no animation has to be waited
    // for. The scope enters the window only after completion here; the animation test does it the
    // other way round.
    scope.setDark(false);
    complete(scope);
    scope.setParentItem(window.contentItem());

    QQuickItem item(window.contentItem());
    VelumoTokensAttached attached(&item);
    EXPECT_EQ(attached.velumo(), VelumoTokens::light());
    EXPECT_FALSE(attached.dark());

    // An item that moves into the window later follows too.
    QQuickItem late;
    VelumoTokensAttached lateTokens(&late);
    QSignalSpy spy(&lateTokens, &VelumoTokensAttached::changed);
    late.setParentItem(window.contentItem());
    // At least one signal is required, not exactly one: what matters is that readers are told to
    // look again.
    EXPECT_GE(spy.count(), 1);
    EXPECT_EQ(lateTokens.velumo(), VelumoTokens::light());
}

TEST_F(ThemeScopeTest, ChangingTheBrightnessAnimatesThroughLerpedSets) {
    QQuickWindow window;
    VelumoThemeScope scope;
    scope.setParentItem(window.contentItem());
    complete(scope);
    EXPECT_EQ(scope.tokens(), VelumoTokens::light());

    QQuickItem item(window.contentItem());
    VelumoTokensAttached attached(&item);
    QList<QColor> backgrounds;
    // Records the background at every notification, so the course of the animation can be examined
    // after it has ended.
    QObject::connect(&attached, &VelumoTokensAttached::changed,
                     [&] { backgrounds.append(attached.velumo().background); });

    scope.setDark(true);
    EXPECT_TRUE(scope.animating());
    EXPECT_TRUE(attached.dark()) << "the brightness flips at once";
    QElapsedTimer clock;
    clock.start();
    // The animation advances only while events are processed. The limit of 2000 ms, ten times the
    // default duration, keeps a stuck animation from hanging the test.
    while (scope.animating() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(scope.animating());
    EXPECT_EQ(attached.velumo(), VelumoTokens::dark());
    // A background equal to neither end can only come from an interpolated set. Jumping straight
    // from light to dark would leave none in the list.
    const bool sawMiddle = std::any_of(backgrounds.begin(), backgrounds.end(), [](const QColor& c) {
        return c != VelumoTokens::light().background && c != VelumoTokens::dark().background;
    });
    EXPECT_TRUE(sawMiddle);
}

TEST_F(ThemeScopeTest, TheFirstThemeIsAppliedWithoutAnimation) {
    VelumoThemeScope scope;
    EXPECT_EQ(scope.duration(), 200);
    // complete() is deliberately not called in this test.
    scope.setDark(true); // before the object is complete: the starting theme
    EXPECT_FALSE(scope.animating());
    EXPECT_EQ(scope.tokens(), VelumoTokens::dark());
}

TEST_F(ThemeScopeTest, WithoutDurationTheChangeIsImmediate) {
    QQuickWindow window;
    VelumoThemeScope scope;
    scope.setParentItem(window.contentItem());
    complete(scope);
    scope.setDuration(0);
    scope.setDark(true);
    EXPECT_FALSE(scope.animating());
    EXPECT_EQ(scope.tokens(), VelumoTokens::dark());
}

} // namespace
