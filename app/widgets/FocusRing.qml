import QtQuick
import Lumivast

// Where the keyboard is: a ring just outside its parent while `target` (the parent unless given)
// has the keyboard focus. `cornerRadius` is the marked shape's own radius; a negative `gap` draws
// the ring inside the shape (rows of a clipped list).
Rectangle {
    id: ring

    property Item target: parent
    property real cornerRadius: 0
    property real gap: AppTheme.focusRingGap

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -ring.gap
    radius: ring.cornerRadius > 0 ? Math.max(0, ring.cornerRadius + ring.gap) : 0
    color: "transparent"
    border.color: AppTheme.focusRing
    border.width: AppTheme.focusRingWidth
    visible: ring.target !== null && ring.target.activeFocus
    z: 100
}
