import QtQuick
import Lumivast

// The settings area, shown inside the shell. For now: the profile banner, and the first-profile
// dialog for a user who has just signed up. A focus scope, so that the keyboard stays on the
// control it was given inside the page when the route stack activates the page.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    property bool setupDialogShown: false
    /// The nested page on show: "" for the main page, or "upload-quality".
    property string page: ""
    readonly property ProfileController controller: controller

    ProfileController {
        id: controller
    }

    Component.onCompleted: controller.onInit(view.routeArguments)
    Component.onDestruction: controller.onClose()

    function maybeOpenSetup() {
        if (!controller.isFirstTime || controller.isLoading || view.setupDialogShown)
            return;
        view.setupDialogShown = true;
        setupDialog.open();
    }

    Connections {
        target: controller
        function onChanged() {
            Qt.callLater(view.maybeOpenSetup);
        }
    }

    DesktopShellContent {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: AppTheme.background

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: AppSpacing.xl
                spacing: AppSpacing.lg
                visible: !controller.isLoading && view.page === ""

                Column {
                    spacing: AppSpacing.xs

                    AccessibleText {
                        text: "Settings"
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontDialogTitle
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                    AccessibleText {
                        text: "Manage your account and preferences"
                        color: AppTheme.textSecondary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontBody
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 96
                    radius: AppRadius.lg
                    color: AppTheme.surface
                    border.color: AppTheme.outline

                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: AppSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: AppSpacing.md

                        Rectangle {
                            width: 64
                            height: 64
                            radius: AppRadius.md
                            color: Qt.rgba(0, 1, 0.53, 0.12)

                            AppText {
                                anchors.centerIn: parent
                                text: controller.initial
                                color: AppTheme.primary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 28
                                font.weight: Font.Bold
                            }
                        }

                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: AppSpacing.xs

                            AccessibleText {
                                objectName: "profileName"
                                text: controller.name !== "" ? controller.name : "No name set"
                                color: AppTheme.textPrimary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.fontHeadline
                                font.weight: Font.DemiBold
                            }
                            Row {
                                spacing: AppSpacing.sm

                                Icon {
                                    visible: controller.phone !== ""
                                    name: "phone"
                                    size: 14
                                    color: AppTheme.textSecondary
                                }
                                AccessibleText {
                                    visible: controller.phone !== ""
                                    text: controller.phone
                                    color: AppTheme.textSecondary
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.fontBodySmall
                                }
                                AppText {
                                    visible: controller.phone !== "" && controller.email !== ""
                                    text: "•"
                                    color: AppTheme.textMuted
                                    font.pixelSize: AppTheme.fontBodySmall
                                }
                                Icon {
                                    visible: controller.email !== ""
                                    name: "mail"
                                    size: 14
                                    color: AppTheme.textSecondary
                                }
                                AccessibleText {
                                    visible: controller.email !== ""
                                    text: controller.email
                                    color: AppTheme.textSecondary
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.fontBodySmall
                                }
                            }
                        }
                    }
                }

                SettingsTile {
                    objectName: "uploadQualityTile"
                    width: parent.width
                    icon: "high_quality"
                    title: "Upload Quality"
                    value: "Configure"
                    detail: "Image compression settings"
                    action: function () {
                        view.page = "upload-quality";
                    }
                }
            }

            ProgressRing {
                anchors.centerIn: parent
                width: 32
                height: 32
                visible: controller.isLoading && view.page === ""
                Accessible.role: Accessible.StaticText
                Accessible.name: "Loading"
            }

            Loader {
                objectName: "settingsPage"
                anchors.fill: parent
                active: view.page !== ""
                focus: active
                sourceComponent: view.page === "upload-quality" ? uploadQualityPage : null
            }
        }
    }

    Component {
        id: uploadQualityPage

        DesktopUploadQualityView {
            focus: true
            onBackRequested: view.page = ""
        }
    }

    DesktopProfileSetupDialog {
        id: setupDialog
        objectName: "profileSetupDialog"
        controller: controller
    }
}
