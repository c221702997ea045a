import QtQuick
import Lumivast

// The quieter action: near-black with a brand-gradient ring and the label in gradient text.
Item {
    id: root

    property string text
    property var action: null
    /// A Material Icons name.
    property string icon

    signal clicked

    implicitWidth: content.implicitWidth + 2 * AppSpacing.lg
    implicitHeight: AppTheme.buttonHeight

    TapScale {
        anchors.fill: parent
        action: function () {
            root.clicked()
            if (typeof root.action === "function")
                root.action()
        }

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
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.buttonFontSize
                    font.bold: true
                }
            }
        }
    }
}
