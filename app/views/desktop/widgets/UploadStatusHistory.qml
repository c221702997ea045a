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
            role: AppText.Caption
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
            action: () => history.controller.openGroup(entry.groupId)

            AppToolTip {
                visible: entry.hovered
                text: entry.tooltip
            }

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.sm
                color: entry.hovered ? AppTheme.wash : "transparent"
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
                    AppText {
                        text: entry.groupName
                        color: AppTheme.textPrimary
                        role: AppText.BodySmall
                    }
                    AppText {
                        text: entry.relativeTime
                        color: AppTheme.textMuted
                        role: AppText.Caption
                    }
                }
                AppText {
                    text: entry.subtitle
                    color: AppTheme.textSecondary
                    role: AppText.Caption
                }
            }
        }
    }
}
