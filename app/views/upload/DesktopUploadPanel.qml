import QtQuick
import QtQuick.Controls
import Lumivast

// The dashboard's upload side panel for one group. It slides in from the right, collects photos
// into buckets (picked or dropped), confirms and starts the upload. Escape or the close button
// closes it, but only while none of the group's uploads is still on its way.
FocusScope {
    id: panel

    property string groupId
    property var group
    property bool dragHover: false
    readonly property DesktopUploadController controller: controller

    /// The panel has slid out.
    signal closed

    /// Slides out and closes; `force` is for the panel's own close after a started upload.
    function close(force) {
        if (!force && !controller.canClose)
            return;
        if (slideOut.running)
            return;
        slideIn.stop();
        slideOut.start();
    }

    clip: true
    Keys.onEscapePressed: panel.close(false)
    Component.onCompleted: {
        controller.onInit({
                "groupId": panel.groupId,
                "group": panel.group
            });
        slideIn.start();
    }
    Component.onDestruction: controller.onClose()

    DesktopUploadController {
        id: controller
        onConfirmRequested: (count, credits, destination) => qualityDialog.ask(count, credits, destination, confirmed => {
                    if (confirmed)
                        controller.startUpload();
                })
        onCloseRequested: panel.close(true)
    }

    Item {
        id: sheet
        objectName: "uploadSheet"
        width: parent.width
        height: parent.height
        x: parent.width

        NumberAnimation {
            id: slideIn
            target: sheet
            property: "x"
            to: 0
            duration: 300
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            id: slideOut
            target: sheet
            property: "x"
            to: panel.width
            duration: 300
            easing.type: Easing.InCubic
            onFinished: {
                controller.notifyClosed();
                panel.closed();
            }
        }

        Rectangle {
            anchors.fill: parent
            color: AppTheme.surface
            border.width: 1
            border.color: panel.dragHover ? AppTheme.primary : AppTheme.outline
        }

        DropArea {
            id: drop
            objectName: "panelDropArea"
            anchors.fill: parent
            // The buckets are frozen while an upload of them starts.
            enabled: !controller.isUploading
            keys: ["text/uri-list"]
            onEntered: drag => panel.dragHover = drag.hasUrls
            onExited: panel.dragHover = false
            onDropped: event => {
                panel.dragHover = false;
                if (!event.hasUrls)
                    return;
                controller.handleDroppedUrls(event.urls);
                event.acceptProposedAction();
            }
        }

        Column {
            id: top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: AppSpacing.lg
            spacing: AppSpacing.md

            Item {
                width: parent.width
                height: 48

                Column {
                    anchors.left: parent.left
                    anchors.right: badge.left
                    anchors.verticalCenter: parent.verticalCenter

                    AccessibleText {
                        text: "Upload to"
                        color: AppTheme.textSecondary
                        role: AppText.Caption
                    }
                    AccessibleText {
                        objectName: "panelGroupName"
                        width: parent.width
                        text: controller.groupName
                        elide: Text.ElideRight
                        color: AppTheme.textPrimary
                        role: AppText.Headline
                        font.weight: Font.DemiBold
                    }
                }
                Rectangle {
                    id: badge
                    objectName: "creditsBadge"
                    anchors.right: closeButton.left
                    anchors.rightMargin: AppSpacing.sm
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controller.limitsLoaded
                    width: visible ? badgeText.implicitWidth + 2 * AppSpacing.sm : 0
                    height: 26
                    radius: AppRadius.pill
                    color: AppTheme.secondarySoft

                    AccessibleText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: controller.creditsRemaining
                        Accessible.name: controller.creditsRemaining + " credits remaining"
                        color: AppTheme.secondary
                        role: AppText.Caption
                        font.weight: Font.DemiBold
                    }
                }
                UploadButton {
                    id: closeButton
                    objectName: "panelCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    icon: "close"
                    Accessible.name: "Close"
                    enabled: controller.canClose
                    action: () => panel.close(false)
                }
            }

            FolderChipRow {
                objectName: "folderChips"
                width: parent.width
                buckets: controller.buckets
                activeBucketId: controller.activeBucketId
                editable: !controller.isUploading
                onChipActivated: id => controller.setActiveBucket(id)
                onRemoveRequested: id => controller.removeBucket(id)
                onFolderCreated: name => controller.createLocalBucket(name)
            }

            Item {
                width: parent.width
                height: 40

                AccessibleText {
                    objectName: "photoCountText"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: controller.photoCountText
                    color: AppTheme.textSecondary
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: AppSpacing.sm
                    visible: !controller.isUploading

                    UploadButton {
                        objectName: "pickFoldersButton"
                        icon: "folder_open"
                        text: "Folders"
                        busy: controller.isPicking
                        action: () => controller.pickFolders()
                    }
                    UploadButton {
                        objectName: "pickImagesButton"
                        icon: "add_photo_alternate"
                        text: "Images"
                        busy: controller.isPicking
                        action: () => controller.pickImages()
                    }
                }
            }
        }

        Item {
            id: photoArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: top.bottom
            anchors.bottom: bottomBar.top
            anchors.margins: AppSpacing.lg

            LocalPhotoGrid {
                id: photoGrid
                objectName: "panelPhotoGrid"
                anchors.fill: parent
                visible: controller.visibleBucketPaths.length > 0
                paths: controller.visibleBucketPaths
                decodeWidth: 200
                removable: !controller.isUploading
                onRemoveRequested: path => controller.removePath(path)
            }
            Column {
                objectName: "panelEmptyState"
                anchors.centerIn: parent
                width: parent.width
                visible: !photoGrid.visible
                spacing: AppSpacing.sm

                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: panel.dragHover ? "file_download" : "cloud_upload"
                    size: 48
                    color: panel.dragHover ? AppTheme.primary : AppTheme.textMuted
                }
                AccessibleText {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: panel.dragHover ? controller.dropText : controller.emptyTitle
                    color: AppTheme.textPrimary
                    role: AppText.Title
                    font.weight: Font.DemiBold
                }
                AccessibleText {
                    width: parent.width
                    visible: !panel.dragHover
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: controller.emptyText
                    color: AppTheme.textSecondary
                }
            }
            Rectangle {
                objectName: "dropOverlay"
                anchors.fill: parent
                visible: panel.dragHover && photoGrid.visible
                radius: AppRadius.lg
                color: AppTheme.scrimStrong
                border.width: 2
                border.color: AppTheme.primary

                AccessibleText {
                    anchors.centerIn: parent
                    text: controller.dropText
                    color: AppTheme.primary
                    role: AppText.Title
                    font.weight: Font.DemiBold
                }
            }
        }

        Item {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppSpacing.lg
            height: 48

            UploadButton {
                objectName: "startUploadButton"
                anchors.fill: parent
                visible: controller.photoCount > 0 && !controller.isUploading
                primary: true
                icon: "cloud_upload"
                text: controller.uploadButtonText
                action: () => controller.requestUpload()
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                spacing: AppSpacing.md
                visible: controller.isUploading

                AccessibleText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Uploading..."
                    color: AppTheme.primary
                }
                UploadButton {
                    objectName: "cancelUploadsButton"
                    danger: true
                    text: "Cancel"
                    action: () => cancelDialog.ask(confirmed => {
                                if (confirmed)
                                    controller.cancelAllUploads();
                            })
                }
            }
        }
    }

    DesktopQualityDialog {
        id: qualityDialog
        objectName: "qualityDialog"
    }
    DesktopConfirmDialog {
        id: cancelDialog
        objectName: "cancelUploadsDialog"
        title: "Cancel Uploads?"
        message: "Cancel all remaining uploads? Completed photos will be kept."
        cancelLabel: "Keep Uploading"
        confirmLabel: "Cancel All"
    }
}
