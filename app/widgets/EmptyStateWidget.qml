import QtQuick
import Lumivast

// Nothing to show yet: an icon with a pulsing gradient glow, a gradient title and a muted line.
Item {
    id: root

    property string title
    property string message
    /// A Material Icons name.
    property string icon: "inbox"

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width, 400)
        spacing: AppSpacing.md

        GradientPulseGlow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            cornerRadius: 40

            Rectangle {
                width: 80
                height: 80
                radius: 40
                color: AppTheme.surfaceRaised
                border.width: 1
                border.color: AppTheme.outline

                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 36
                    color: AppTheme.primary
                }
            }
        }

        GradientText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width)
            visible: root.title !== ""
            text: root.title
            elide: Text.ElideRight
            display: true
            font.weight: AppTheme.displayWeight
            font.pixelSize: AppTheme.fontDialogTitle
            font.letterSpacing: AppTheme.dialogTitleSpacing
        }

        AccessibleText {
            width: column.width
            visible: root.message !== ""
            text: root.message
            color: AppTheme.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
