import QtQuick
import QtQuick.Controls
import Lumivast

// The failed uploads of the status panel: a header with "Retry All", then one row per item with
// its reason, "Show in Explorer" and "Retry this upload".
Column {
    id: failures

    required property UploadStatusPanelController controller

    spacing: AppSpacing.xs

    Row {
        width: parent.width
        spacing: AppSpacing.sm
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: failures.controller.failed
            color: AppTheme.error
            font.weight: Font.Bold
        }
        AccessibleText {
            anchors.verticalCenter: parent.verticalCenter
            text: "FAILED"
            Accessible.name: failures.controller.failed + " failed"
            color: AppTheme.error
            role: AppText.Caption
            font.letterSpacing: 1
        }
        Item {
            width: parent.width - x - retryAll.width
            height: 1
        }
        UploadStatusAction {
            id: retryAll
            objectName: "retryAllFailed"
            text: "Retry All"
            color: AppTheme.secondary
            action: () => failures.controller.retryAll()
        }
    }

    ListView {
        objectName: "failedUploads"
        width: parent.width
        height: Math.min(contentHeight, 4 * 60)
        clip: true
        model: failures.controller.failedItems
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            required property string itemId
            required property string localPath
            required property url fileUrl
            required property string fileName
            required property string errorMessage
            width: ListView.view.width
            height: 60

            Rectangle {
                id: thumb
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: AppRadius.sm
                color: AppTheme.surface
                clip: true
                Image {
                    anchors.fill: parent
                    source: row.fileUrl
                    sourceSize.width: 72
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Column {
                anchors.left: thumb.right
                anchors.leftMargin: AppSpacing.sm
                anchors.right: rowActions.left
                anchors.rightMargin: AppSpacing.xs
                anchors.verticalCenter: parent.verticalCenter
                AccessibleText {
                    width: parent.width
                    text: row.fileName
                    elide: Text.ElideRight
                    color: AppTheme.textPrimary
                    role: AppText.Caption
                }
                AccessibleText {
                    width: parent.width
                    text: row.errorMessage
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: AppTheme.error
                    role: AppText.Caption
                }
            }
            Row {
                id: rowActions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                UploadStatusAction {
                    icon: "folder_open"
                    tooltip: "Show in Explorer"
                    Accessible.name: "Show in Explorer: " + row.fileName
                    action: () => failures.controller.showInExplorer(row.localPath)
                }
                UploadStatusAction {
                    icon: "refresh"
                    tooltip: "Retry this upload"
                    Accessible.name: "Retry this upload: " + row.fileName
                    action: () => failures.controller.retryItem(row.itemId)
                }
            }
        }
    }
}
