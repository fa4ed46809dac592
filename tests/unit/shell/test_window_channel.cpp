/*
 * Checks both ends of the window channel without a real window. On the host side,
 * WindowChannelHandler turns method calls into WindowOps calls on a recording fake and reports
 * changes of the maximized state back. On the application side, WindowControls asks for the state
 * once, follows maximizedChanged and sends the user's commands. Calls and replies are delivered
 * through the event loop, so each test drains it before looking at a result.
 */
#include "gui_app.h"
#include "method_channel.h"
#include "window_channel_handler.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using velumo::host::WindowChannelHandler;

// A window that only records what it was asked to do.
struct FakeWindow : velumo::host::WindowOps {
    bool maximized = false;
    QStringList calls;
    bool isMaximized() const override { return maximized; }
    void maximize() override {
        calls << "maximize";
        // The state changes at once, so a handler that asks again after the call sees the new
        // value.
        maximized = true;
    }
    void restore() override {
        calls << "restore";
        maximized = false;
    }
    void minimize() override { calls << "minimize"; }
    void startMove() override { calls << "startMove"; }
    void close() override { calls << "close"; }
};

// One pass may deliver a call and queue its reply, so the loop is run several times.
void drain() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Turns a reply into text, so that a whole outcome can be compared in one line. A success without
// a value becomes "success:null", which keeps it apart from a false value; any other value is
// shown as its boolean reading.
QString describe(const MethodReply& reply) {
    switch (reply.kind) {
    case MethodReply::Kind::notImplemented:
        return "notImplemented";
    case MethodReply::Kind::error:
        return "error:" + reply.errorCode;
    case MethodReply::Kind::success:
        break;
    }
    if (!reply.value.isValid()) {
        return "success:null";
    }
    return "success:" + QString(reply.value.toBool() ? "true" : "false");
}

class WindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }

    // Calls the host and returns the reply once it has arrived.
    QString call(const QString& method) {
        // Remains the answer if no reply comes, so a lost reply shows up in the comparison. The
        // callback writes to this local variable, which is why the loop is drained before
        // returning.
        QString answer = "no reply";
        channel.invokeHost(method, {}, [&answer](const MethodReply& reply) { answer = describe(reply); });
        drain();
        return answer;
    }

    // Channel and window belong to the fixture, so they outlive the handlers and controls that the
    // tests create as local objects.
    MethodChannel channel{QStringLiteral("velumo/window")};
    FakeWindow window;
};

TEST_F(WindowChannelTest, RepliesAndEffectsOfEveryMethod) {
    WindowChannelHandler handler(&channel);
    handler.setWindow(&window);

    EXPECT_EQ(call("isMaximized"), "success:false");
    EXPECT_EQ(call("startDrag"), "success:null");
    EXPECT_EQ(call("minimize"), "success:null");
    // The reply to a toggle is the state after it, not the one before: true when the window has
    // just been maximized.
    EXPECT_EQ(call("toggleMaximize"), "success:true");
    EXPECT_EQ(call("isMaximized"), "success:true");
    EXPECT_EQ(call("toggleMaximize"), "success:false");
    EXPECT_EQ(call("close"), "success:null");
    EXPECT_EQ(call("fullscreen"), "notImplemented");
    // Queries and the unknown method leave no entry, so the list holds exactly the actions, in
    // call order.
    EXPECT_EQ(window.calls, QStringList({"startMove", "minimize", "maximize", "restore", "close"}));
}

TEST_F(WindowChannelTest, WithoutAWindowEveryCallSucceedsWithNull) {
    WindowChannelHandler handler(&channel);
    // "fullscreen" is in the list because the missing window is noticed before the method name is
    // judged: it gives null here, but notImplemented when a window is set.
    for (const char* method : {"isMaximized", "toggleMaximize", "startDrag", "close", "fullscreen"}) {
        EXPECT_EQ(call(method), "success:null") << method;
    }
}

TEST_F(WindowChannelTest, WithoutAHostTheCallFails) {
    // No handler has been created on this channel, so nothing answers. The caller still gets a
    // reply, an error, and is not left waiting.
    EXPECT_EQ(call("isMaximized"), "error:channel-unavailable");
}

TEST_F(WindowChannelTest, MaximizedChangedArrivesBeforeTheToggleReply) {
    WindowChannelHandler handler(&channel);
    handler.setWindow(&window);
    QStringList events;
    channel.setAppHandler([&events](const QString& method, const QVariant& argument) {
        events << method + ":" + (argument.toBool() ? "true" : "false");
        return MethodReply::success();
    });
    // Both the event and the reply write to the same list, which makes their relative order
    // visible.
    channel.invokeHost("toggleMaximize", {},
                       [&events](const MethodReply& reply) { events << "reply:" + describe(reply); });
    drain();
    EXPECT_EQ(events, QStringList({"maximizedChanged:true", "reply:success:true"}));

    // The system's own confirmation of the same state reports nothing new.
    handler.reportMaximized(true);
    drain();
    EXPECT_EQ(events.size(), 2);
}

TEST_F(WindowChannelTest, EveryStateChangeIsReportedOnce) {
    WindowChannelHandler handler(&channel);
    QStringList events;
    channel.setAppHandler([&events](const QString&, const QVariant& argument) {
        events << (argument.toBool() ? "true" : "false");
        return MethodReply::success();
    });
    // Maximized, minimised from maximized, restored to maximized, restored to normal.
    for (bool state : {false, true, true, false, true, false}) {
        handler.reportMaximized(state);
    }
    drain();
    EXPECT_EQ(events, QStringList({"true", "false", "true", "false"}));
}

// Adds nothing to the fixture; it gives the tests of the application side a suite name of their
// own.
class WindowControlsTest : public WindowChannelTest {};

TEST_F(WindowControlsTest, InitAsksOnceAndTracksTheHost) {
    WindowChannelHandler handler(&channel);
    handler.setWindow(&window);
    window.maximized = true; // started maximized
    int asks = 0;
    // Replaces the host handler that WindowChannelHandler installed, so it must come after that
    // object is created. It counts the questions and forwards every call, so the host still
    // behaves as usual.
    channel.setHostHandler([&](const QString& method, const QVariant& argument) {
        asks += method == "isMaximized";
        return handler.handle(method, argument);
    });

    WindowControls controls;
    controls.setChannel(&channel);
    // The second init() must not ask again, which the count of one below confirms.
    controls.init();
    controls.init();
    EXPECT_FALSE(controls.isMaximized()) << "false until the host answers";
    drain();
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(controls.isMaximized());

    // The fake starts maximized, so this toggle restores it and the controls must follow to false.
    controls.toggleMaximize();
    drain();
    EXPECT_FALSE(controls.isMaximized());
}

TEST_F(WindowControlsTest, OnlyABooleanMaximizedChangedCounts) {
    WindowControls controls;
    controls.setChannel(&channel); // no host handler: the initial ask fails silently
    controls.init();
    drain();
    EXPECT_FALSE(controls.isMaximized());

    // The text "true", 1 and 1.0 would all convert to true, so the check has to look at the type
    // of the value and not at toBool().
    for (const QVariant& odd : {QVariant("true"), QVariant(1), QVariant(), QVariant(1.0)}) {
        channel.sendToApp("maximizedChanged", odd);
    }
    channel.sendToApp("somethingElse", true);
    drain();
    EXPECT_FALSE(controls.isMaximized());

    // The counterpart to the ignored values: a real boolean does get through, so the controls were
    // listening all along.
    channel.sendToApp("maximizedChanged", true);
    drain();
    EXPECT_TRUE(controls.isMaximized());
}

TEST_F(WindowControlsTest, FailuresAndOddRepliesLeaveTheStateAlone) {
    WindowControls controls;
    controls.setChannel(&channel);
    channel.setHostHandler([](const QString& method, const QVariant&) {
        // The text "yes" converts to true, so taking the reply without checking its type would
        // mark the window as maximized.
        return method == "toggleMaximize" ? MethodReply::success(QVariant("yes"))
                                          : MethodReply::error("boom");
    });
    controls.init();
    controls.toggleMaximize();
    controls.minimize();
    controls.close();
    drain();
    EXPECT_FALSE(controls.isMaximized());

    WindowControls noHost; // no channel at all: nothing happens, nothing breaks
    noHost.init();
    noHost.toggleMaximize();
    drain();
    EXPECT_FALSE(noHost.isMaximized());
    // init() counts as done even without a channel to ask.
    EXPECT_TRUE(noHost.initialized());
}

} // namespace
