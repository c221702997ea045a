import QtQuick
import Lumivast

// A page's top bar: back button, one-line title, then the page's actions.
Item {
    id: bar

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64
    implicitWidth: 320

    Rectangle {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: AppRadius.md
        color: backArea.containsMouse ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
        border.width: 1
        border.color: AppTheme.outline

        Icon {
            anchors.centerIn: parent
            name: "arrow_back"
            size: 20
        }

        MouseArea {
            id: backArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (Navigator.depth > 1)
                    Navigator.pop()
            }
        }
    }

    Text {
        anchors.left: back.right
        anchors.leftMargin: AppSpacing.md
        anchors.right: actionRow.left
        anchors.rightMargin: AppSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        color: AppTheme.textPrimary
        font.family: AppTheme.displayFamily
        font.pixelSize: AppTheme.fontAppBarTitle
        font.letterSpacing: AppTheme.appBarTitleSpacing
        font.weight: AppTheme.displayWeight
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppSpacing.sm
    }
}
