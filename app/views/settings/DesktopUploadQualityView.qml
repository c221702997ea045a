import QtQuick
import Lumivast

// "Upload Quality": the two tiers a user can choose, as cards, and what each costs.
FocusScope {
    id: view

    readonly property UploadQualityController controller: controller

    signal backRequested

    UploadQualityController {
        id: controller
    }

    Component.onCompleted: controller.onInit({})
    Component.onDestruction: controller.onClose()
    Keys.onEscapePressed: view.backRequested()

    Column {
        anchors.fill: parent
        anchors.margins: AppSpacing.xl
        spacing: AppSpacing.lg

        Row {
            spacing: AppSpacing.md

            FocusScope {
                id: back
                objectName: "uploadQualityBack"
                width: 40
                height: 40
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Back"
                Accessible.onPressAction: view.backRequested()
                Keys.onReturnPressed: view.backRequested()
                Keys.onEnterPressed: view.backRequested()
                Keys.onSpacePressed: view.backRequested()

                Rectangle {
                    anchors.fill: parent
                    radius: AppRadius.md
                    color: backHover.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
                    border.width: back.activeFocus ? 2 : 1
                    border.color: back.activeFocus ? AppTheme.secondary : AppTheme.outline
                }
                Icon {
                    anchors.centerIn: parent
                    name: "arrow_back"
                    size: 20
                }
                HoverHandler {
                    id: backHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: view.backRequested()
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Upload Quality"
                color: AppTheme.textPrimary
                display: true
                font.pixelSize: AppTheme.fontAppBarTitle
                font.letterSpacing: AppTheme.appBarTitleSpacing
                font.weight: AppTheme.displayWeight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        ProgressRing {
            objectName: "uploadQualityLoading"
            width: 32
            height: 32
            visible: controller.isLoading
        }

        Column {
            objectName: "uploadQualityContent"
            width: parent.width
            spacing: AppSpacing.lg
            visible: !controller.isLoading

            Column {
                width: parent.width
                spacing: AppSpacing.xs

                AppText {
                    text: "Image Quality"
                    color: AppTheme.textPrimary
                    role: AppText.Headline
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                AppText {
                    width: parent.width
                    text: "Choose the quality level for uploaded images. Higher quality uses more storage."
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Row {
                spacing: AppSpacing.md

                Repeater {
                    model: controller.choices

                    QualityCard {
                        required property var modelData
                        objectName: "qualityCard_" + modelData.tier
                        width: 280
                        label: modelData.label
                        description: modelData.description
                        subtitle: modelData.subtitle
                        isDefault: modelData.isDefault
                        selected: controller.imageTier === modelData.tier
                        action: function () {
                            controller.setImageTier(modelData.tier);
                        }
                    }
                }
            }

            Rectangle {
                width: Math.min(parent.width, 576)
                height: info.implicitHeight + 2 * AppSpacing.md
                radius: AppRadius.md
                color: AppTheme.tint(AppTheme.secondary, AppTheme.tintFaint)
                border.color: AppTheme.tint(AppTheme.secondary, AppTheme.tintBorder)
                Accessible.role: Accessible.StaticText
                Accessible.name: "Photo Cost. Higher quality costs more photos per upload. Low = 1 photo per upload, Medium = 2 photos per upload."

                Row {
                    id: info
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: AppSpacing.md
                    spacing: AppSpacing.sm

                    Icon {
                        name: "info"
                        size: 18
                        color: AppTheme.secondary
                    }
                    Column {
                        width: parent.width - 18 - AppSpacing.sm
                        spacing: AppSpacing.xs

                        AppText {
                            text: "Photo Cost"
                            color: AppTheme.textPrimary
                            font.weight: Font.DemiBold
                        }
                        AppText {
                            width: parent.width
                            text: "Higher quality costs more photos per upload. Low = 1 photo per upload, Medium = 2 photos per upload."
                            color: AppTheme.textSecondary
                            role: AppText.BodySmall
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
