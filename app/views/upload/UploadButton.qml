import QtQuick
import Lumivast

// A compact button of the upload screens: an optional icon and a label on a filled (primary) or
// outlined box; greyed and inert while disabled.
Pressable {
    id: button

    property string icon
    property bool primary: false
    property bool danger: false

    implicitWidth: row.implicitWidth + 2 * AppSpacing.md
    implicitHeight: 40
    focusRingRadius: AppRadius.md
    opacity: button.enabled ? 1 : 0.45
    Accessible.description: button.enabled ? "" : "Unavailable"

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.md
        color: button.primary ? (button.hovered ? Qt.lighter(AppTheme.primary, 1.1) : AppTheme.primary) : button.danger ? AppTheme.tint(AppTheme.error, button.hovered ? AppTheme.tintMedium : AppTheme.tintSubtle) : button.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: 1
        border.color: button.primary ? AppTheme.primary : button.danger ? AppTheme.error : AppTheme.outline
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppSpacing.xs

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 18
            color: label.color
        }
        AppText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.primary ? AppTheme.textOnPrimary : button.danger ? AppTheme.error : AppTheme.textPrimary
            role: AppText.BodySmall
            font.weight: Font.DemiBold
        }
    }
}
