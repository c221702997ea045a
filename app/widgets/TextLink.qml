import QtQuick
import Lumivast

// A link in running text, or a text-only button: Tab reaches it, Enter, Space or a click runs it,
// and a screen reader hears it as a link (pieces used as buttons set `Accessible.role`).
// Underlined while the mouse is over it or it holds the keyboard.
Pressable {
    id: link

    property color color: AppTheme.secondary
    property color hoverColor: link.color
    property alias font: label.font

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusRingRadius: AppRadius.sm
    Accessible.role: Accessible.Link

    AppText {
        id: label
        anchors.centerIn: parent
        text: link.text
        color: link.hovered ? link.hoverColor : link.color
        role: AppText.BodySmall
        font.underline: link.hovered || link.activeFocus
    }
}
