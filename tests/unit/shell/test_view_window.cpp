/*
 * Opens the real host window on the offscreen platform and checks it from outside. ViewWindow is
 * given a function that fills the view and reports whether that worked; openWindow then sizes and
 * shows the window, and revealed tells when it can be seen. The last test sends calls through the
 * window's MethodChannel and follows them to the window state and on to the application's own
 * controls. Replies and window changes arrive through the event loop, so drain() has to run before
 * results are read.
 */
#include "app_entry.h"
#include "gui_app.h"
#include "method_channel.h"
#include "view_window.h"

#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using velumo::host::ViewWindow;

// Several passes, because handling one event may queue another, as a call does with its reply.
void drain() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
};

TEST_F(ViewWindowTest, OpensTheApplicationFramelessCentredAndClamped) {
    ViewWindow window(&velumo::app::startVelumoApp);
    QSignalSpy revealed(&window, &ViewWindow::revealed);
    ASSERT_TRUE(window.openWindow("Velumo", {10, 10}, {1360, 840}));
    // The signal may already have been sent inside openWindow, and wait() would then wait for a
    // second one. The count is therefore looked at first.
    EXPECT_TRUE(revealed.count() > 0 || revealed.wait(ViewWindow::kRevealTimeoutMs * 3));
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_EQ(window.opacity(), 1.0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    ASSERT_NE(window.rootObject(), nullptr);
    EXPECT_EQ(window.title(), "Velumo");
    const QRect area = ViewWindow::screenNearest({10, 10})->availableGeometry();
    // The offscreen screen is 800 × 600: the 960 × 640 minimum is bounded by it.
    EXPECT_EQ(window.minimumSize(), QSize(960, 640).boundedTo(area.size()));

    // The requested size is cut to the available area: on an 800 × 600 screen, 1360 × 840 becomes
    // 800 × 600.
    const QSize expected(std::min(1360, area.width()), std::min(840, area.height()));
    EXPECT_EQ(window.geometry().size(), expected);
    EXPECT_EQ(window.geometry().center().x(), area.center().x());
}

TEST_F(ViewWindowTest, ARootThatCannotBeBuiltFailsTheOpen) {
    // The source does not exist, so the view never becomes Ready and the function returns false.
    // openWindow must pass that on and leave the window hidden.
    ViewWindow window([](QQuickView& view, MethodChannel*) {
        view.setSource(QUrl("qrc:/no/such/Root.qml"));
        return view.status() == QQuickView::Ready;
    });
    EXPECT_FALSE(window.openWindow("Velumo", {10, 10}, {1360, 840}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ViewWindowTest, TheChannelDrivesTheRealWindow) {
    ViewWindow window(&velumo::app::startVelumoApp);
    ASSERT_TRUE(window.openWindow("Velumo", {10, 10}, {1360, 840}));
    drain();
    MethodChannel* channel = window.windowChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->name(), "velumo/window");

    QList<bool> replies;
    // A reply counts as true only if the call succeeded and carried a true value. The list keeps
    // the order of the replies: the state before the toggle, then the state after it.
    auto collect = [&replies](const MethodReply& r) { replies << (r.isSuccess() && r.value.toBool()); };
    channel->invokeHost("isMaximized", {}, collect);
    channel->invokeHost("toggleMaximize", {}, collect);
    drain();
    EXPECT_EQ(replies, QList<bool>({false, true}));
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(window.channelHandler().lastMaximized());

    // The application's own controls heard it too: the title bar shows the restore state.
    auto* controls = window.rootObject()->property("windowControls").value<QObject*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->property("isMaximized").toBool());

    // The empty callback means that nobody waits for this reply.
    channel->invokeHost("close", {}, {});
    drain();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
