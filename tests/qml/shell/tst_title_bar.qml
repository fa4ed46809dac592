import QtQuick
import QtTest
import Velumo.App
import Velumo.Testing

TestCase {
    id: testCase
    name: "TitleBar"
    when: windowShown
    width: 1400
    height: 900
    visible: true

    Component {
        id: hostComponent
        TestWindowHost {}
    }
    Component {
        id: appComponent
        VelumoApp {}
    }

    property var host
    property var app

    function init() {
        host = createTemporaryObject(hostComponent, testCase)
        app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        app.themeScope.duration = 0
        waitForRendering(app)
    }

    function button(name) {
        return findChild(app, name)
    }

    function test_maximize_button_and_border_follow_the_state() {
        const maximize = button("maximizeButton")
        const border = findChild(app, "windowBorder")
        compare(maximize.label, "Ekranı Kapla")
        compare(maximize.iconName, "maximize")
        compare(maximize.iconSize, 15)
        verify(border.visible)

        mouseClick(maximize)
        tryCompare(host.controls, "isMaximized", true)
        compare(host.maximized, true)
        compare(maximize.label, "Önceki Boyut")
        compare(maximize.iconName, "restore")
        compare(maximize.iconSize, 13)
        verify(!border.visible, "no border while maximized")

        mouseClick(maximize)
        tryCompare(host.controls, "isMaximized", false)
        compare(maximize.label, "Ekranı Kapla")
        verify(border.visible)
    }

    function test_double_tap_on_the_drag_area_maximizes() {
        const drag = findChild(app, "dragArea")
        mouseDoubleClickSequence(drag, 100, 20)
        tryCompare(host.controls, "isMaximized", true)
        compare(button("maximizeButton").label, "Önceki Boyut")
    }

    function test_dragging_starts_the_system_move_once() {
        const drag = findChild(app, "dragArea")
        mousePress(drag, 100, 20)
        mouseMove(drag, 130, 24)
        mouseMove(drag, 160, 28)
        mouseRelease(drag, 160, 28)
        tryVerify(() => host.calls.indexOf("startDrag") >= 0)
        compare(host.calls.filter(c => c === "startDrag").length, 1)
    }

    function test_system_changes_reach_the_title_bar() {
        host.systemSetMaximized(true)
        tryCompare(host.controls, "isMaximized", true)
        compare(button("maximizeButton").label, "Önceki Boyut")
        host.systemSetMaximized(false)
        tryCompare(host.controls, "isMaximized", false)
    }

    function test_a_non_boolean_maximizedChanged_changes_nothing_data() {
        return [ { tag: "string", value: "true" }, { tag: "number", value: 1 }, { tag: "null", value: null },
                 { tag: "object", value: { maximized: true } } ]
    }
    function test_a_non_boolean_maximizedChanged_changes_nothing(data) {
        host.sendToApp("maximizedChanged", data.value)
        wait(50)
        compare(host.controls.isMaximized, false)
        compare(button("maximizeButton").label, "Ekranı Kapla")
    }

    function test_minimize_and_close_go_to_the_host() {
        mouseClick(button("minimizeButton"))
        mouseClick(button("closeButton"))
        tryVerify(() => host.calls.indexOf("close") >= 0)
        compare(host.calls, ["minimize", "close"])
    }

    function test_without_a_host_the_buttons_do_nothing() {
        host.attached = false
        mouseClick(button("maximizeButton"))
        wait(50)
        compare(host.controls.isMaximized, false)
        compare(host.calls.length, 0)
        verify(findChild(app, "titleBar").visible)
    }

    function test_theme_button_labels_and_toggle() {
        const theme = button("themeButton")
        compare(theme.label, "Koyu Tema")
        compare(theme.iconName, "moon")
        mouseClick(theme)
        compare(app.store.themeMode, 1) // dark
        compare(theme.label, "Açık Tema")
        compare(theme.iconName, "sun")
        mouseClick(theme)
        compare(app.store.themeMode, 0) // light again after two toggles
        compare(theme.label, "Koyu Tema")
    }

    function test_follow_system_toggles_to_the_other_brightness() {
        ThemeModeRules.setMode(app.store, 2)
        compare(app.store.themeMode, 2)
        const systemDark = ThemeModeRules.systemDark
        compare(button("themeButton").label, systemDark ? "Açık Tema" : "Koyu Tema")
        mouseClick(button("themeButton"))
        compare(app.store.themeMode, systemDark ? 0 : 1)
    }

    function test_hover_colours() {
        const close = button("closeButton")
        const minimize = button("minimizeButton")
        mouseMove(close, 22, 20)
        tryVerify(() => Qt.colorEqual(findChild(close, "hoverBackground").color, "#e81123"), 1000)
        verify(Qt.colorEqual(findChild(close, "icon").color, "white"))
        mouseMove(minimize, 22, 20)
        tryVerify(() => findChild(minimize, "hoverBackground").color.a > 0.07
                  && findChild(minimize, "hoverBackground").color.a < 0.09, 1000)
        verify(!Qt.colorEqual(findChild(minimize, "icon").color, "white"))
        tryVerify(() => findChild(close, "hoverBackground").color.a === 0, 1000, "leaving clears the red")
    }

    function test_buttons_are_labelled_for_assistive_technology() {
        for (const name of ["themeButton", "minimizeButton", "maximizeButton", "closeButton"]) {
            const b = button(name)
            compare(b.Accessible.role, Accessible.Button)
            compare(b.Accessible.name, b.label)
            compare(b.width, 44)
            compare(b.height, 40)
        }
    }
}
