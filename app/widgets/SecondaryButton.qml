import QtQuick
import Lumivast

// The quieter action: near-black with a brand-gradient ring and the label in gradient text.
Pressable {
    id: root

    /// A Material Icons name.
    property string icon

    implicitWidth: content.implicitWidth + 2 * AppSpacing.lg
    implicitHeight: AppTheme.buttonHeight
    handlesMouse: false
    focusRingRadius: root.height / 2

    TapScale {
        anchors.fill: parent
        action: root.activate

        GradientBorderContainer {
            width: root.width
            height: root.height
            radius: height / 2
            borderWidth: AppTheme.outlinedBorderWidth
            innerColor: AppTheme.surface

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
                GradientText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.text
                    font.pixelSize: AppTheme.buttonFontSize
                    font.bold: true
                }
            }
        }
    }
}
