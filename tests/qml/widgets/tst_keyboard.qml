import QtQuick
import QtTest
import Lumivast

// The shared pressable pieces by keyboard and by a screen reader's activate command.
Item {
    id: scene
    width: 700
    height: 400

    property var runs: ({})

    function ran(piece) {
        const counts = Object.assign({}, scene.runs)
        counts[piece] = (counts[piece] || 0) + 1
        scene.runs = counts
    }

    TextInput {
        id: start
        width: 10
        height: 10
    }
    PrimaryButton {
        id: primary
        x: 20
        y: 20
        text: "Continue"
        action: () => scene.ran("primary")
    }
    SecondaryButton {
        id: secondary
        x: 20
        y: 90
        text: "Skip"
        action: () => scene.ran("secondary")
    }
    OutlinedButton {
        id: outlined
        x: 20
        y: 160
        text: "Retry"
        action: () => scene.ran("outlined")
    }
    TextLink {
        id: link
        x: 20
        y: 220
        text: "Resend OTP"
        action: () => scene.ran("link")
    }
    Pressable {
        id: checkbox
        x: 20
        y: 260
        width: 20
        height: 20
        checkable: true
        text: "Remember me"
        action: () => {
            checkbox.checked = !checkbox.checked
            scene.ran("checkbox")
        }
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        readonly property var pieces: [
            { "tag": "primary", "item": primary, "name": "Continue", "role": Accessible.Button },
            { "tag": "secondary", "item": secondary, "name": "Skip", "role": Accessible.Button },
            { "tag": "outlined", "item": outlined, "name": "Retry", "role": Accessible.Button },
            { "tag": "link", "item": link, "name": "Resend OTP", "role": Accessible.Link },
            { "tag": "checkbox", "item": checkbox, "name": "Remember me", "role": Accessible.CheckBox }
        ]

        function init() {
            scene.runs = {}
            primary.busy = false
            secondary.enabled = true
            checkbox.checked = false
            start.forceActiveFocus()
        }

        function ring(item) {
            return findChild(item, "focusRing")
        }

        function test_keysActivate_data() {
            const rows = []
            const keys = [["Return", Qt.Key_Return], ["Enter", Qt.Key_Enter], ["Space", Qt.Key_Space]]
            for (const piece of pieces) {
                for (const key of keys)
                    rows.push({ "tag": piece.tag + " " + key[0], "piece": piece.tag, "item": piece.item, "key": key[1] })
            }
            return rows
        }

        function test_keysActivate(data) {
            data.item.forceActiveFocus()
            keyClick(data.key)
            compare(scene.runs[data.piece], 1)
            keyClick(data.key)
            compare(scene.runs[data.piece], 2)
        }

        function test_otherKeysDoNothing() {
            primary.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Escape)
            compare(scene.runs.primary, undefined)
        }

        function test_screenReader_data() {
            return pieces
        }

        function test_screenReader(data) {
            compare(data.item.Accessible.name, data.name)
            compare(data.item.Accessible.role, data.role)
            if (data.role === Accessible.CheckBox)
                data.item.Accessible.toggleAction()
            else
                data.item.Accessible.pressAction()
            compare(scene.runs[data.tag], 1)
        }

        function test_checkboxStateIsExposed() {
            verify(!checkbox.Accessible.checked)
            checkbox.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(checkbox.checked)
            verify(checkbox.Accessible.checked)
            verify(checkbox.Accessible.checkable)
        }

        function test_tabOrderWithRing() {
            const order = pieces.map(piece => piece.item)
            for (const item of order) {
                keyClick(Qt.Key_Tab)
                verify(item.activeFocus, item.text + " should hold the keyboard")
                for (const other of order)
                    compare(ring(other).visible, other === item, other.text)
            }
            keyClick(Qt.Key_Backtab)
            verify(link.activeFocus)
        }

        function test_disabledLeavesTheTabOrder() {
            secondary.enabled = false
            keyClick(Qt.Key_Tab)
            verify(primary.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(outlined.activeFocus)
            secondary.Accessible.pressAction()
            compare(scene.runs.secondary, undefined)
        }

        function test_busyIgnoresKeysAndPress() {
            primary.busy = true
            primary.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            primary.Accessible.pressAction()
            compare(scene.runs.primary, undefined)
            primary.busy = false
            keyClick(Qt.Key_Return)
            compare(scene.runs.primary, 1)
        }

        function test_mouseClickShowsNoRing() {
            mouseClick(primary)
            compare(scene.runs.primary, 1)
            verify(!ring(primary).visible)
        }
    }
}
