import QtQuick
import Lumivast

// A square icon button for a page's app bar, drawn like its back button; `text` is what a
// screen reader hears.
Pressable {
    id: button

    /// A Material Icons name.
    property string icon

    width: 40
    height: 40
    focusRingRadius: AppRadius.md

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.md
        color: button.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
        border.width: 1
        border.color: AppTheme.outline

        Icon {
            anchors.centerIn: parent
            name: button.icon
            size: 20
        }
    }
}
