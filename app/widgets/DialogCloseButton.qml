import QtQuick
import Lumivast

// The round "×" in a dialog's header.
Pressable {
    id: button

    width: 36
    height: 36
    text: "Close"
    focusRingRadius: 18

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.hovered ? AppTheme.surfaceRaised : AppTheme.fieldFill
        border.width: 1
        border.color: AppTheme.outline
    }
    Icon {
        anchors.centerIn: parent
        name: "close"
        size: 18
        color: AppTheme.textSecondary
    }
}
