import QtQuick
import Lumivast

// Anything the user presses. Tab reaches it, Enter, Return and Space run the same action as a
// click, and so does a screen reader's activate command (Qt Quick does not map that to a click
// by itself); a focus ring shows while it holds the keyboard. Its accessible name is `text`
// unless the piece sets `Accessible.name`. Pieces build on it instead of a bare MouseArea.
Item {
    id: pressable

    property string text
    property var action: null
    /// While busy, presses do nothing.
    property bool busy: false
    /// False when a child takes the mouse itself (TapScale) and calls activate().
    property bool handlesMouse: true
    property bool checkable: false
    property bool checked: false
    property alias focusRingRadius: ring.cornerRadius
    property alias focusRingGap: ring.gap
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed

    signal clicked

    function activate() {
        if (!pressable.enabled || pressable.busy)
            return
        pressable.clicked()
        if (typeof pressable.action === "function")
            pressable.action()
    }

    activeFocusOnTab: pressable.enabled && pressable.visible

    Accessible.role: pressable.checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: pressable.text
    Accessible.focusable: true
    Accessible.checkable: pressable.checkable
    Accessible.checked: pressable.checked
    Accessible.onPressAction: pressable.activate()
    Accessible.onToggleAction: pressable.activate()

    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            pressable.activate()
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: pressable.handlesMouse && pressable.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pressable.activate()
    }

    FocusRing {
        id: ring
    }
}
