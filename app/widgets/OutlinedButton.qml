import QtQuick
import Lumivast

// The theme's outlined button: green label on a pill with a faint green ring.
Pressable {
    id: root

    /// A Material Icons name.
    property string icon

    implicitWidth: content.implicitWidth + 2 * AppSpacing.lg
    implicitHeight: 40
    focusRingRadius: root.height / 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pressed ? AppTheme.primarySoft : root.hovered ? AppTheme.tint(AppTheme.primary, AppTheme.tintFaint) : "transparent"
        border.width: AppTheme.outlinedBorderWidth
        border.color: AppTheme.outlinedBorder
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: AppSpacing.sm

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon !== ""
            name: root.icon
            size: 18
            color: AppTheme.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: AppTheme.primary
            font.weight: Font.DemiBold
        }
    }
}
