import QtQuick
import Lumivast

// A page's top bar: back button, one-line title, then the page's actions.
Item {
    id: bar

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64
    implicitWidth: 320

    Pressable {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        text: "Back"
        focusRingRadius: AppRadius.md
        // It closes the current route only when there is one to go back to.
        action: () => {
            if (Navigator.depth > 1)
                Navigator.pop()
        }

        Rectangle {
            anchors.fill: parent
            radius: AppRadius.md
            color: back.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
            border.width: 1
            border.color: AppTheme.outline

            Icon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 20
            }
        }
    }

    AppText {
        anchors.left: back.right
        anchors.leftMargin: AppSpacing.md
        anchors.right: actionRow.left
        anchors.rightMargin: AppSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        color: AppTheme.textPrimary
        display: true
        font.pixelSize: AppTheme.fontAppBarTitle
        font.letterSpacing: AppTheme.appBarTitleSpacing
        font.weight: AppTheme.displayWeight
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.Heading
        Accessible.name: bar.title
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppSpacing.sm
    }
}
