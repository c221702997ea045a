import QtQuick
import QtQuick.Controls
import Lumivast

// The floating upload status panel in the shell's bottom-right corner: a one-line summary that
// expands into the details. Ctrl+Shift+U moves the keyboard to it; Tab reaches it after the
// screen's own content. Screen readers hear the summary when its kind changes and at each
// quarter of the progress, not on every event.
Item {
    id: panel

    readonly property UploadStatusPanelController controller: controller
    readonly property bool shown: controller.visible

    objectName: "uploadStatusPanel"

    UploadStatusPanelController {
        id: controller
    }

    Component.onCompleted: controller.onInit()
    Component.onDestruction: controller.onClose()

    Shortcut {
        sequence: "Ctrl+Shift+U"
        enabled: panel.visible && panel.shown
        onActivated: summaryButton.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    DesktopConfirmDialog {
        id: cancelDialog
        objectName: "cancelUploadsDialog"
        icon: "cancel"
        title: "Cancel Uploads?"
        message: controller.cancelQuestion
        cancelLabel: "Keep Uploading"
        confirmLabel: "Cancel All"
        confirmAction: () => controller.cancelAll()
    }

    DesktopConfirmDialog {
        id: dismissDialog
        objectName: "dismissUploadsDialog"
        icon: "close"
        title: "Dismiss?"
        message: controller.dismissQuestion
        confirmLabel: "Dismiss"
        confirmAction: () => controller.dismissAll()
    }

    Rectangle {
        id: card
        objectName: "uploadStatusCard"

        readonly property int maxHeight: controller.expanded ? Math.floor((panel.Window.height > 0 ? panel.Window.height : panel.height) * 0.72) : 220

        anchors.right: parent.right
        anchors.rightMargin: 20
        width: controller.expanded ? 380 : 320
        height: Math.min(body.implicitHeight + 2 * AppSpacing.md, card.maxHeight)
        y: panel.shown ? panel.height - card.height - 20 : panel.height + 20
        visible: panel.shown || slide.running
        radius: AppRadius.lg
        color: AppTheme.surfaceRaised
        border.color: AppTheme.outline
        border.width: 1
        clip: true

        // Only a showing or leaving card slides: a hidden one following a resize must not
        // become visible (and read out empty) for the length of an animation.
        Behavior on y  {
            enabled: panel.shown || card.visible

            NumberAnimation {
                id: slide
                duration: 250
                easing.type: Easing.OutCubic
            }
        }
        Behavior on width  {
            NumberAnimation {
                duration: 200
            }
        }

        // Clicks on the card stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            objectName: "uploadStatusAnnouncement"
            Accessible.role: Accessible.StatusBar
            Accessible.name: controller.announcement
        }

        Column {
            id: body
            x: AppSpacing.md
            y: AppSpacing.md
            width: card.width - 2 * AppSpacing.md
            spacing: AppSpacing.sm

            Row {
                width: parent.width
                spacing: AppSpacing.sm

                Pressable {
                    id: summaryButton
                    objectName: "uploadStatusSummary"
                    width: parent.width - actions.width - parent.spacing
                    height: 36
                    text: controller.summaryText + (controller.summaryDetail !== "" ? ", " + controller.summaryDetail : "")
                    Accessible.description: controller.expanded ? "Collapse" : "Show details"
                    action: () => controller.toggleExpanded()

                    AppToolTip {
                        visible: summaryButton.hovered
                        text: controller.expanded ? "Collapse" : "Show details"
                    }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: AppSpacing.sm

                        Icon {
                            id: stateIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: controller.summary === UploadStatusPanelController.Uploading ? (controller.waitingForNetwork ? "cloud_off" : "cloud_upload") : controller.summary === UploadStatusPanelController.Finished ? "check_circle" : controller.summary === UploadStatusPanelController.FinishedWithFailures ? "error" : controller.summary === UploadStatusPanelController.History ? "history" : "schedule"
                            color: controller.summary === UploadStatusPanelController.FinishedWithFailures ? AppTheme.error : controller.summary === UploadStatusPanelController.Finished ? AppTheme.primary : AppTheme.secondary

                            SequentialAnimation on opacity  {
                                running: controller.summary === UploadStatusPanelController.Uploading && !controller.waitingForNetwork
                                loops: Animation.Infinite
                                onRunningChanged: if (!running)
                                    stateIcon.opacity = 1
                                NumberAnimation {
                                    to: 0.35
                                    duration: AppTheme.pulseDuration / 2
                                }
                                NumberAnimation {
                                    to: 1
                                    duration: AppTheme.pulseDuration / 2
                                }
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Row {
                                spacing: AppSpacing.sm
                                AppText {
                                    objectName: "uploadStatusSummaryText"
                                    text: controller.summaryText
                                    color: AppTheme.textPrimary
                                    font.weight: Font.DemiBold
                                }
                                AppText {
                                    objectName: "uploadStatusPercent"
                                    visible: controller.summary === UploadStatusPanelController.Uploading
                                    text: controller.summaryDetail
                                    color: AppTheme.secondary
                                }
                                AppText {
                                    visible: controller.summary === UploadStatusPanelController.FinishedWithFailures
                                    text: controller.summaryDetail
                                    color: AppTheme.error
                                }
                            }
                            AppText {
                                objectName: "uploadStatusDetail"
                                visible: controller.summary === UploadStatusPanelController.Finished && text !== ""
                                text: controller.summaryDetail
                                color: AppTheme.textMuted
                                role: AppText.Caption
                            }
                        }
                    }
                }

                Row {
                    id: actions
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: AppSpacing.xs

                    UploadStatusAction {
                        objectName: "uploadStatusContinue"
                        visible: controller.summary === UploadStatusPanelController.Recovery
                        icon: "play_arrow"
                        tooltip: "Continue uploads"
                        color: AppTheme.primary
                        action: () => controller.continueUploads()
                    }
                    UploadStatusAction {
                        objectName: "uploadStatusCancel"
                        visible: controller.summary === UploadStatusPanelController.Uploading
                        icon: "close"
                        tooltip: "Cancel all uploads"
                        action: () => cancelDialog.open()
                    }
                    UploadStatusAction {
                        objectName: "uploadStatusDismiss"
                        visible: controller.finished
                        icon: "close"
                        tooltip: "Dismiss"
                        action: () => dismissDialog.open()
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: controller.expanded ? "expand_more" : "expand_less"
                        color: AppTheme.textMuted
                        visible: controller.summary === UploadStatusPanelController.History || controller.total > 0
                    }
                }
            }

            UploadProgressBar {
                objectName: "uploadStatusProgress"
                width: parent.width
                visible: controller.showProgressBar
                value: controller.progress
            }

            Loader {
                width: parent.width
                active: controller.expanded
                visible: active
                height: active && item ? Math.min(item.implicitHeight, card.maxHeight - y - 2 * AppSpacing.md) : 0
                sourceComponent: UploadStatusDetails {
                    controller: panel.controller
                }
            }
        }
    }
}
