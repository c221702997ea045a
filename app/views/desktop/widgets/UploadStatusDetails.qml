import QtQuick
import QtQuick.Controls
import Lumivast

// The expanded content of the upload status panel: active uploads, counts, the queue, failures
// and the recent history. Long lists are views that build only the rows on screen.
Flickable {
    id: details

    required property UploadStatusPanelController controller

    implicitHeight: column.implicitHeight
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
    }

    component Caption: AppText {
        color: AppTheme.textMuted
        role: AppText.Caption
        font.weight: Font.DemiBold
        font.letterSpacing: 1
    }
    component Pill: Rectangle {
        property string label
        property int count
        property color tint
        width: pillText.implicitWidth + 2 * AppSpacing.sm
        height: 22
        radius: AppRadius.pill
        color: AppTheme.tint(tint, AppTheme.tintSoft)
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + count
        AppText {
            id: pillText
            anchors.centerIn: parent
            text: parent.label + " " + parent.count
            color: parent.tint
            role: AppText.Caption
        }
    }
    component Thumb: Rectangle {
        property url source
        width: 36
        height: 36
        radius: AppRadius.sm
        color: AppTheme.surface
        clip: true
        Image {
            anchors.fill: parent
            source: parent.source
            sourceSize.width: 72
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }

    Column {
        id: column
        width: details.width
        spacing: AppSpacing.sm

        Caption {
            visible: details.controller.activeLabel !== ""
            text: details.controller.activeLabel
        }
        Repeater {
            model: details.controller.activeItems
            delegate: Row {
                required property url fileUrl
                required property string fileName
                required property string panelLabel
                required property color panelColor
                required property real progress
                width: column.width
                spacing: AppSpacing.sm
                Accessible.role: Accessible.StaticText
                Accessible.name: fileName + ", " + panelLabel + ", " + Math.floor(progress * 100) + "%"
                Thumb {
                    source: parent.fileUrl
                }
                Column {
                    width: parent.width - 36 - parent.spacing
                    spacing: 2
                    Row {
                        spacing: AppSpacing.sm
                        AppText {
                            text: Math.floor(progress * 100) + "%"
                            color: panelColor
                            role: AppText.Caption
                        }
                        AppText {
                            text: fileName
                            color: AppTheme.textPrimary
                            role: AppText.Caption
                        }
                    }
                    Caption {
                        text: panelLabel
                        color: panelColor
                    }
                    UploadProgressBar {
                        width: parent.width
                        value: progress
                        fillColor: panelColor
                    }
                }
            }
        }

        Flow {
            width: column.width
            spacing: AppSpacing.xs
            visible: details.controller.total > 0
            Pill {
                label: "Total"
                count: details.controller.total
                tint: AppTheme.textSecondary
            }
            Pill {
                visible: count > 0
                label: "Done"
                count: details.controller.completed + details.controller.duplicates
                tint: AppTheme.primary
            }
            Pill {
                visible: count > 0
                label: "Failed"
                count: details.controller.failed
                tint: AppTheme.error
            }
            Pill {
                visible: count > 0
                label: "Waiting"
                count: details.controller.pending
                tint: AppTheme.textMuted
            }
        }

        Row {
            visible: details.controller.pending > 0
            spacing: AppSpacing.sm
            Item {
                width: 36 + 20 * Math.max(0, details.controller.waitingThumbnails.length - 1)
                height: 36
                Repeater {
                    model: details.controller.waitingThumbnails
                    delegate: Thumb {
                        required property url modelData
                        required property int index
                        x: index * 20
                        source: modelData
                        border.color: AppTheme.surfaceRaised
                        border.width: 2
                    }
                }
            }
            AccessibleText {
                anchors.verticalCenter: parent.verticalCenter
                text: details.controller.waitingText
                color: AppTheme.textSecondary
                role: AppText.Caption
            }
        }

        UploadStatusFailures {
            width: column.width
            visible: details.controller.failed > 0
            controller: details.controller
        }

        UploadStatusHistory {
            width: column.width
            visible: details.controller.showHistory
            controller: details.controller
        }

        TextLink {
            objectName: "openUploadPipeline"
            text: "Open Upload Pipeline"
            action: () => Navigator.push(Routes.uploadStatus)
        }
    }
}
