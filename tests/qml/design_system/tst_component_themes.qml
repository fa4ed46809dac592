import QtQuick
import QtTest
import Velumo.DesignSystem

TestCase {
    id: testCase
    name: "ComponentThemes"
    when: windowShown
    width: 600
    height: 400
    visible: true

    VelumoThemeScope {
        dark: false
        duration: 0
    }

    Component {
        id: fieldComponent
        VelumoTextField { label: "Öğrenci No"; width: 240 }
    }
    Component {
        id: filledComponent
        VelumoFilledButton { text: "Tamam" }
    }

    function test_text_field_outline_follows_focus() {
        const tokens = VelumoTheme.light()
        const field = createTemporaryObject(fieldComponent, testCase)
        const frame = field.background
        compare(frame.radius, 12)
        compare(frame.border.width, 1)
        verify(Qt.colorEqual(frame.border.color, tokens.border))
        verify(Qt.colorEqual(frame.color, tokens.surfaceMuted))
        verify(!field.floated)
        field.forceActiveFocus()
        compare(frame.border.width, 1.5)
        verify(Qt.colorEqual(frame.border.color, tokens.accent))
        verify(field.floated, "the label floats while focused")
        field.focus = false
        field.text = "1234"
        verify(field.floated, "and while there is text")
    }

    function test_filled_button_fades_when_disabled() {
        const tokens = VelumoTheme.light()
        const button = createTemporaryObject(filledComponent, testCase)
        verify(Qt.colorEqual(button.background.color, tokens.accent))
        button.enabled = false
        fuzzyCompare(button.background.color.a, 0.38, 0.01)
        const clicks = createTemporaryObject(signalSpyComponent, testCase, { target: button, signalName: "clicked" })
        mouseClick(button)
        compare(clicks.count, 0)
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
