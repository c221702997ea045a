import QtQuick
import Lumivast

// A small action in one colour: the icon and label in `tint` on a faint wash of it, a little
// stronger under the mouse. Busy, it dims and refuses presses.
Pressable {
    id: button

    /// A Material Icons name.
    property string icon
    property color tint: AppTheme.primary

    implicitWidth: row.implicitWidth + 2 * AppSpacing.sm + 4
    implicitHeight: 32
    focusRingRadius: AppRadius.sm
    opacity: button.busy ? 0.45 : 1

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.sm
        color: AppTheme.tint(button.tint, button.hovered && !button.busy ? AppTheme.tintMedium : AppTheme.tintSubtle)
        border.width: 1
        border.color: AppTheme.tint(button.tint, AppTheme.tintBorder)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppSpacing.xs

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 16
            color: button.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.tint
            role: AppText.Caption
            font.weight: Font.DemiBold
        }
    }
}
