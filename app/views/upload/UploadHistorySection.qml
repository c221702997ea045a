import QtQuick
import Lumivast

// The recent uploads of the pipeline screen: one tile per group and batch, opening the group.
Column {
    id: section

    required property UploadStatusController controller

    spacing: AppSpacing.sm

    Row {
        width: parent.width
        AccessibleText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - clear.width
            text: "Recent Uploads"
            color: AppTheme.textPrimary
            role: AppText.Title
            font.weight: Font.DemiBold
        }
        UploadStatusAction {
            id: clear
            objectName: "clearHistory"
            text: "Clear"
            action: () => section.controller.clearHistory()
        }
    }

    ListView {
        objectName: "historyTiles"
        width: parent.width
        height: section.height - y
        clip: true
        spacing: AppSpacing.xs
        model: section.controller.history
        delegate: Pressable {
            id: tile
            required property string groupId
            required property string groupName
            required property string relativeTime
            required property string subtitle
            required property bool hasFailures
            width: ListView.view.width
            height: 60
            text: groupName + ", " + relativeTime + (subtitle !== "" ? ", " + subtitle : "")
            action: () => section.controller.openGroup(tile.groupId)

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.md
                color: tile.hovered ? AppTheme.surfaceRaised : AppTheme.surface
            }
            Column {
                anchors.left: parent.left
                anchors.right: mark.left
                anchors.margins: AppSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: AppSpacing.sm
                    AppText {
                        text: tile.groupName
                        color: AppTheme.textPrimary
                    }
                    AppText {
                        text: tile.relativeTime
                        color: AppTheme.textMuted
                        role: AppText.Caption
                    }
                }
                AppText {
                    text: tile.subtitle
                    color: AppTheme.textSecondary
                    role: AppText.Caption
                }
            }
            Icon {
                id: mark
                anchors.right: parent.right
                anchors.rightMargin: AppSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.hasFailures
                name: "warning"
                color: AppTheme.warning
            }
        }
    }
}
