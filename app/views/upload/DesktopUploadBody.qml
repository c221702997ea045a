import QtQuick
import QtQuick.Controls
import Lumivast

// The photo upload screen's body: the folder chips, "Select folder", "Select images" and
// "Clear all", the active bucket's photos (a drop target for files and folders) and "Confirm
// Upload", which leads to the "Upload Summary".
FocusScope {
    id: body

    required property PhotoUploadController controller
    property bool dragHover: false

    Connections {
        target: body.controller
        function onUploadSummaryRequested(count, credits) {
            summary.show(count, credits);
        }
    }

    DropArea {
        objectName: "bodyDropArea"
        anchors.fill: parent
        // The buckets are frozen while an upload of them starts.
        enabled: !body.controller.uploadStarted
        keys: ["text/uri-list"]
        onEntered: drag => body.dragHover = drag.hasUrls
        onExited: body.dragHover = false
        onDropped: event => {
            body.dragHover = false;
            if (!event.hasUrls)
                return;
            body.controller.handleDroppedUrls(event.urls);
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

        FolderChipRow {
            width: parent.width
            buckets: body.controller.buckets
            activeBucketId: body.controller.activeBucketId
            editable: !body.controller.uploadStarted
            onChipActivated: id => body.controller.setActiveBucket(id)
            onRemoveRequested: id => body.controller.removeBucket(id)
            onFolderCreated: name => body.controller.createLocalBucket(name)
        }
        Row {
            spacing: AppSpacing.sm

            UploadButton {
                objectName: "selectFolderButton"
                icon: "folder_open"
                text: "Select folder"
                enabled: !body.controller.uploadStarted
                action: () => body.controller.pickFolderAndAdd()
            }
            UploadButton {
                objectName: "selectImagesButton"
                icon: "add_photo_alternate"
                text: "Select images"
                enabled: !body.controller.uploadStarted
                action: () => body.controller.pickImagesAndAdd()
            }
            UploadButton {
                objectName: "clearAllButton"
                visible: body.controller.selectedPaths.length > 0
                danger: true
                icon: "delete_sweep"
                text: "Clear all"
                enabled: !body.controller.uploadStarted
                action: () => clearDialog.ask(confirmed => {
                            if (confirmed)
                                body.controller.clearAllBuckets();
                        })
            }
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: bottomBar.top
        anchors.margins: AppSpacing.lg

        Column {
            anchors.centerIn: parent
            visible: body.controller.isPicking
            spacing: AppSpacing.sm

            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                Accessible.ignored: true
            }
            AccessibleText {
                text: "Processing photos..."
                color: AppTheme.textSecondary
            }
        }
        LocalPhotoGrid {
            id: grid
            objectName: "bodyPhotoGrid"
            anchors.fill: parent
            visible: !body.controller.isPicking && body.controller.visibleBucketPaths.length > 0
            paths: body.controller.visibleBucketPaths
            decodeWidth: 300
            removable: !body.controller.uploadStarted
            onRemoveRequested: path => body.controller.removeImageByPath(path)
            onOpened: index => viewer.show(body.controller.visibleBucketPaths, index)
        }
        Column {
            anchors.centerIn: parent
            width: parent.width
            visible: !body.controller.isPicking && !grid.visible
            spacing: AppSpacing.sm

            AccessibleText {
                objectName: "bodyEmptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: body.dragHover ? body.controller.dropText : body.controller.emptyTitle
                color: AppTheme.textPrimary
                role: AppText.Title
                font.weight: Font.DemiBold
            }
            AccessibleText {
                width: parent.width
                visible: !body.dragHover
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: body.controller.emptyText
                color: AppTheme.textSecondary
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: body.dragHover && grid.visible
            radius: AppRadius.lg
            color: AppTheme.scrimStrong
            border.width: 2
            border.color: AppTheme.primary

            AccessibleText {
                anchors.centerIn: parent
                text: body.controller.dropText
                color: AppTheme.primary
                role: AppText.Title
            }
        }
    }

    UploadButton {
        id: bottomBar
        objectName: "confirmUploadButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.lg
        height: 48
        primary: true
        icon: "cloud_upload"
        text: "Confirm Upload"
        enabled: body.controller.selectedPaths.length > 0 && !body.controller.uploadStarted
        action: () => body.controller.confirmUpload()
    }

    DesktopConfirmDialog {
        id: clearDialog
        objectName: "clearDialog"
        icon: "delete_sweep"
        title: "Clear everything?"
        message: "This removes all queued photos and any folders you added in this session."
        confirmLabel: "Clear all"
    }
    UploadConfirmationContent {
        id: summary
        objectName: "uploadSummary"
        onConfirmed: body.controller.startAllUploads()
    }
    LocalImageViewer {
        id: viewer
        objectName: "localImageViewer"
    }
}
