import QtQuick
import Lumivast

// The theme's outlined button: green label on a pill with a faint green ring.
Rectangle {
    id: root

    property string text
    property var action: null
    /// A Material Icons name.
    property string icon

    signal clicked

    implicitWidth: content.implicitWidth + 2 * AppSpacing.lg
    implicitHeight: 40
    radius: height / 2
    color: area.pressed ? Qt.rgba(0, 1, 0.53, 0.12) : area.containsMouse ? Qt.rgba(0, 1, 0.53, 0.06) : "transparent"
    border.width: AppTheme.outlinedBorderWidth
    border.color: AppTheme.outlinedBorder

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
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.buttonFontSize
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.clicked()
            if (typeof root.action === "function")
                root.action()
        }
    }
}
