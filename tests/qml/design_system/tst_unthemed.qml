import QtQuick
import QtTest
import Velumo.DesignSystem

// A window that nobody themed: everything reads the dark token set.
TestCase {
    id: testCase
    name: "Unthemed"
    when: windowShown
    width: 400
    height: 300
    visible: true

    MicroStatusPill {
        id: pill
        label: "Tamam"
        tone: PillTone.ok
    }

    function test_tokens_fall_back_to_the_dark_set() {
        const dark = VelumoTheme.dark()
        verify(Qt.colorEqual(pill.tokens.background, dark.background))
        verify(Qt.colorEqual(pill.toneColor, dark.success))
        verify(pill.VelumoTokensX.dark)
    }

    function test_lerp_from_qml() {
        const light = VelumoTheme.light()
        const dark = VelumoTheme.dark()
        verify(Qt.colorEqual(light.lerp(dark, 1).surface, dark.surface))
        verify(Qt.colorEqual(light.lerp("not tokens", 1).surface, light.surface))
    }
}
