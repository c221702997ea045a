import QtQuick
import QtQuick.Controls
import Lumivast

// The recent uploads of the status panel: one row per group and batch, opening the group.
Column {
    id: history

    required property UploadStatusPanelController controller

    spacing: AppSpacing.xs

    Row {
        width: parent.width
        AccessibleText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - clear.width
            text: "RECENT UPLOADS"
            Accessible.name: "Recent Uploads"
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontCaption
            font.weight: Font.DemiBold
            font.letterSpacing: 1
        }
        UploadStatusAction {
            id: clear
            objectName: "clearUploadHistory"
            text: "Clear"
            action: () => history.controller.clearHistory()
        }
    }

    ListView {
        objectName: "uploadHistory"
        width: parent.width
        height: Math.min(contentHeight, 4 * 52)
        clip: true
        model: history.controller.history
        boundsBehavior: Flickable.StopAtBounds
        delegate: Pressable {
            id: entry
            required property string groupId
            required property string groupName
            required property string relativeTime
            required property string subtitle
            required property bool hasFailures
            required property string tooltip
            width: ListView.view.width
            height: 52
            text: groupName + ", " + relativeTime + (subtitle !== "" ? ", " + subtitle : "")
            Accessible.description: tooltip
            ToolTip.visible: hovered
            ToolTip.text: tooltip
            ToolTip.delay: 500
            action: () => history.controller.openGroup(entry.groupId)

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.sm
                color: entry.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
            }
            Icon {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                x: AppSpacing.xs
                name: entry.hasFailures ? "warning" : "check_circle"
                color: entry.hasFailures ? AppTheme.warning : AppTheme.primary
                size: 18
            }
            Column {
                anchors.left: mark.right
                anchors.leftMargin: AppSpacing.sm
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: AppSpacing.sm
                    Text {
                        text: entry.groupName
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontBodySmall
                    }
                    Text {
                        text: entry.relativeTime
                        color: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontCaption
                    }
                }
                Text {
                    text: entry.subtitle
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontCaption
                }
            }
        }
    }
}
