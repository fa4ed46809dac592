import QtQuick
import QtTest
import Velumo.DesignSystem

TestCase {
    id: testCase
    name: "Components"
    when: windowShown
    width: 800
    height: 600
    visible: true

    // The test window is themed light, as the application's root does; `bare` below is not.
    VelumoThemeScope {
        id: scope
        dark: false
        duration: 0
    }

    Component {
        id: segmentedComponent
        VelumoPillSegmentedControl {
            id: control
            property var calls: []
            segments: [
                { value: "all", label: "Tümü", icon: "grid" },
                { value: "open", label: "Açık" },
                { value: "off", label: "Kapalı", enabled: false }
            ]
            selected: "all"
            onChanged: value => calls.push(value)
        }
    }

    Component {
        id: snackComponent
        SnackBar {}
    }

    Component {
        id: pillComponent
        MicroStatusPill {}
    }

    function test_segmented_tapping_rules() {
        const control = createTemporaryObject(segmentedComponent, testCase)
        waitForRendering(control)
        mouseClick(findChild(control, "segment0"))
        compare(control.calls, [], "the selected segment does not react")
        mouseClick(findChild(control, "segment2"))
        compare(control.calls, [], "a disabled segment never reacts")
        mouseClick(findChild(control, "segment1"))
        compare(control.calls, ["open"])
        compare(control.selected, "all", "the control does not select by itself")
        control.selected = "open"
        mouseClick(findChild(control, "segment1"))
        compare(control.calls, ["open"])
    }

    function test_segmented_colours() {
        const control = createTemporaryObject(segmentedComponent, testCase)
        const tokens = VelumoTheme.light()
        const selected = findChild(control, "segment0")
        const unselected = findChild(control, "segment1")
        const disabled = findChild(control, "segment2")
        verify(Qt.colorEqual(selected.contentColor, tokens.accent))
        verify(Qt.colorEqual(selected.color, tokens.accentSoft))
        verify(Qt.colorEqual(unselected.contentColor, VelumoTheme.mix(tokens.textPrimary, tokens.textMuted, 0.35)))
        verify(Qt.colorEqual(disabled.contentColor, VelumoTheme.opacity(tokens.textMuted, 45)))
        control.selected = "open"
        // The background change animates (180 ms, ease-out cubic) and then settles on accentSoft.
        tryVerify(() => Qt.colorEqual(unselected.color, tokens.accentSoft), 1000)
        tryVerify(() => selected.color.a === 0, 1000)
    }

    function test_segmented_expand_shares_the_width() {
        const control = createTemporaryObject(segmentedComponent, testCase, { expand: true, width: 420 })
        const gap = 4, padding = 4
        const share = (420 - 2 * padding - 2 * gap) / 3
        for (let i = 0; i < 3; ++i)
            fuzzyCompare(findChild(control, "segment" + i).width, share, 0.01)
        const compact = createTemporaryObject(segmentedComponent, testCase, { compact: true })
        verify(findChild(compact, "segment0").height < findChild(control, "segment0").height)
        verify(findChild(compact, "segment1").width === findChild(compact, "segment1").implicitWidth)
    }

    function test_pill_colours_data() {
        return [ { tag: "ok", tone: PillTone.ok, role: "success" },
                 { tag: "warn", tone: PillTone.warn, role: "warning" },
                 { tag: "info", tone: PillTone.info, role: "info" } ]
    }
    function test_pill_colours(data) {
        const pill = createTemporaryObject(pillComponent, testCase, { label: "Şüpheli", tone: data.tone })
        const tokens = VelumoTheme.light()
        const tone = tokens[data.role]
        verify(Qt.colorEqual(pill.toneColor, tone))
        verify(Qt.colorEqual(pill.color, VelumoTheme.opacity(tone, 12)))
        fuzzyCompare(pill.color.a, 31 / 255, 0.002)
    }

    function test_pill_cuts_a_long_label() {
        const pill = createTemporaryObject(pillComponent, testCase,
                                           { label: "Çok uzun bir durum etiketi gerçekten çok uzun", tone: PillTone.warn })
        const natural = pill.implicitWidth
        pill.width = natural / 2
        const label = pill.children[0].children[1]
        verify(label.truncated, "the label is cut with an ellipsis")
    }

    function test_snack_bar_stays_four_seconds_and_a_new_text_replaces_the_old() {
        const snack = createTemporaryObject(snackComponent, testCase)
        compare(snack.duration, 4000)
        snack.show("Kaydedildi")
        tryCompare(snack, "visible", true)
        compare(snack.text, "Kaydedildi")
        wait(300)
        verify(snack.visible, "still shown well before four seconds")
        snack.show("Dışa aktarıldı", 150)
        compare(snack.text, "Dışa aktarıldı")
        tryCompare(snack, "visible", false, 2000)
    }
}
