import QtQuick
import QtQuick.Controls
import Lumivast

// "Upload Pipeline": the upload engine's counts, failure banners, the unfinished items as a grid
// of cards, or the recent history when nothing is queued.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property UploadStatusController controller: controller

    UploadStatusController {
        id: controller
    }

    Component.onCompleted: controller.onInit(view.routeArguments)
    Component.onDestruction: controller.onClose()
    Keys.onEscapePressed: Navigator.pop()

    component Count: Column {
        property string label
        property int value
        property color tint: AppTheme.textPrimary
        width: (header.width - 3 * header.spacing) / 4
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value
        AppText {
            text: parent.value
            color: parent.tint
            display: true
            role: AppText.Headline
        }
        AppText {
            text: parent.label
            color: AppTheme.textMuted
            role: AppText.Caption
            font.letterSpacing: 1
        }
    }

    component Banner: Rectangle {
        id: banner
        property string title
        property string message
        property color tint
        default property alias actions: bannerActions.data
        width: parent.width
        height: 64
        radius: AppRadius.md
        color: AppTheme.tint(tint, AppTheme.tintSubtle)
        border.color: AppTheme.tint(tint, AppTheme.tintBorder)
        Column {
            anchors.left: parent.left
            anchors.right: bannerActions.left
            anchors.margins: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            AccessibleText {
                text: banner.title
                color: banner.tint
                font.weight: Font.DemiBold
            }
            AccessibleText {
                width: parent.width
                text: banner.message
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                role: AppText.Caption
            }
        }
        Row {
            id: bannerActions
            anchors.right: parent.right
            anchors.rightMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppSpacing.sm
        }
    }

    // One unfinished item: the local file as a cover (while it exists), its step and progress.
    component ImageCard: Rectangle {
        id: card
        required property url fileUrl
        required property bool fileExists
        required property string fileName
        required property string stepLabel
        required property color statusColor
        required property color statusBgColor
        required property string statusIcon
        required property bool inProgress
        required property real progress
        radius: AppRadius.md
        color: card.statusBgColor
        border.color: card.statusColor
        border.width: 1
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: card.fileName + ", " + card.stepLabel
        Image {
            anchors.fill: parent
            anchors.margins: 1
            visible: card.fileExists
            source: card.fileExists ? card.fileUrl : ""
            sourceSize.width: 120
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            opacity: 0.55
        }
        ProgressRing {
            anchors.centerIn: parent
            width: 28
            height: 28
            visible: card.inProgress
            color: card.statusColor
        }
        Icon {
            anchors.centerIn: parent
            visible: !card.inProgress
            name: card.statusIcon
            size: 28
            color: card.statusColor
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppSpacing.sm
            spacing: AppSpacing.xs
            AppText {
                text: card.stepLabel
                color: card.statusColor
                role: AppText.Caption
                font.weight: Font.DemiBold
            }
            UploadProgressBar {
                width: parent.width
                visible: card.inProgress
                value: card.progress
                fillColor: card.statusColor
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    LumivastAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Upload Pipeline"
    }

    Column {
        id: top
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: AppSpacing.md
        spacing: AppSpacing.md

        Row {
            id: header
            objectName: "pipelineCounts"
            width: parent.width
            spacing: AppSpacing.md
            visible: controller.totalCount > 0
            Count {
                label: "TOTAL"
                value: controller.totalCount
            }
            Count {
                label: "UPLOADING"
                value: controller.uploadingCount
                tint: AppTheme.secondary
            }
            Count {
                label: "DONE"
                value: controller.doneCount
                tint: AppTheme.primary
            }
            Count {
                label: "FAILED"
                value: controller.failedCount
                tint: AppTheme.error
            }
        }

        AccessibleText {
            objectName: "waitingForNetwork"
            visible: controller.waitingForNetwork
            text: "Waiting for network"
            color: AppTheme.textSecondary
        }

        Banner {
            objectName: "uploadFailuresBanner"
            visible: controller.uploadFailedCount >= 1
            title: Counts.of(controller.uploadFailedCount, "upload") + " failed"
            message: "Failed during B2 upload. Tap to retry from device."
            tint: AppTheme.error
            UploadStatusAction {
                objectName: "retryUploadFailures"
                text: "Retry All"
                color: AppTheme.secondary
                action: () => controller.retryUploadFailures()
            }
            UploadStatusAction {
                objectName: "clearUploadFailures"
                text: "Clear All"
                action: () => controller.clearUploadFailures()
            }
        }

        Banner {
            objectName: "faceFailuresBanner"
            visible: controller.faceFailedCount >= 1
            title: controller.faceFailedCount + " face detection failures"
            message: "Upload succeeded. Face AI failed on server."
            tint: AppTheme.warning
            // The service offers no way to run face detection again yet.
            UploadStatusAction {
                text: "Retry on Server"
                enabled: false
                color: AppTheme.textFaint
            }
        }
    }

    Loader {
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.md
        sourceComponent: controller.totalCount > 0 ? gridTab : controller.hasHistory ? historySection : emptyText
    }

    // The unfinished items, three to a row, three units wide by four high. Written here rather
    // than as an inline component: Qt 6.4 does not wrap a delegate declared inside one.
    Component {
        id: gridTab
        GridView {
            id: grid
            objectName: "uploadItemGrid"
            clip: true
            cellWidth: width / 3
            cellHeight: cellWidth * 4 / 3
            model: controller.gridItems
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
            }
            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight
                required property var model
                ImageCard {
                    anchors.fill: parent
                    anchors.margins: AppSpacing.xs
                    fileUrl: parent.model.fileUrl
                    fileExists: parent.model.fileExists
                    fileName: parent.model.fileName
                    stepLabel: parent.model.stepLabel
                    statusColor: parent.model.statusColor
                    statusBgColor: parent.model.statusBgColor
                    statusIcon: parent.model.statusIcon
                    inProgress: parent.model.inProgress
                    progress: parent.model.progress
                }
            }
            AccessibleText {
                objectName: "gridEmptyText"
                anchors.centerIn: parent
                visible: grid.count === 0
                text: controller.gridEmptyText
                color: AppTheme.textMuted
            }
        }
    }
    Component {
        id: historySection
        UploadHistorySection {
            controller: view.controller
        }
    }
    Component {
        id: emptyText
        Item {
            AccessibleText {
                objectName: "noRecentUploads"
                anchors.centerIn: parent
                text: "No recent uploads"
                color: AppTheme.textMuted
            }
        }
    }
}
